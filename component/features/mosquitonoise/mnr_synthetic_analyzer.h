// The synthetic-content test of the mosquito-noise filter: a luma histogram
// of narrow, well separated peaks marks a computer-generated picture.
#pragma once

#include "oxa/buffer.h"
#include "oxa/device.h"
#include "oxa/frame.h"

namespace oxa {

inline constexpr oxa_uint32 HistogramBinsCount = 256;

class MNRSynthethicAnalyzer {
public:
    // Computes this frame's histogram and, from the second frame on, sets
    // *pResult to the share of the last four analysed histograms that looked
    // synthetic (the previous frame's histogram is the one read).
    OxaResult Analyze(OxaFrame* pSurface, OxaDevice* pDevice, oxa_float* pResult);
    OxaResult ComputeHistogram(OxaFrame* pSurface, OxaDevice* pDevice);
    OxaResult AnalyzeHistogram(oxa_float* pResult);

    // 1 when the bins hold at least two narrow separated peaks.
    static oxa_uint32 LooksSynthetic(const oxa_uint32 bins[HistogramBinsCount]);

private:
    oxa_uint32 flags[4] = {0, 0, 0, 0};
    oxa_uint32 flagIndex = 0;
    oxa_uint32 computeCount = 0;
    OxaInterfacePtr<OxaBuffer> m_pHistogram[2];
};

}  // namespace oxa
