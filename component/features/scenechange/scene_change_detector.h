// "SceneChangeDetector": how much each measured frame's luma distribution
// changed since the previous one, over 3 x 3 regions, kept with a bit history
// of cuts in a device record published as "SceneChangeValAndHistory". The
// frame passes through unchanged.
#pragma once

#include "oxa/buffer.h"
#include "oxa/filter_impl.h"

namespace oxa {

class SceneChangeDetector : public OxaFilterImpl {
public:
    static constexpr oxa_int32 NHistogramsDim = 3;

    explicit SceneChangeDetector(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    // NV12, progressive, plane Y.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // The input's size; no plane is written.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Releases the buffers: the next frame starts without history or previous histograms.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    OxaResult DeclareProperties() override;

private:
    OxaResult AllocateResources();
    OxaResult Measure(OxaImage* planeY);

    OxaInterfacePtr<OxaBuffer> m_pOutputBuffer;
    OxaInterfacePtr<OxaBuffer> m_pPrevHistograms;
    OxaInterfacePtr<OxaBuffer> m_pFinalValueAndCounter;
    OxaInterfacePtr<OxaBuffer> m_pSceneChangeValue;
    OxaInterfacePtr<OxaBuffer> m_pSceneChangeValuePrev;
    oxa_int32 m_executionFlag = 0;
    // m_pSceneChangeValue may hold sums that no comparison zeroed.
    bool m_valuesCounted = false;
};

}  // namespace oxa
