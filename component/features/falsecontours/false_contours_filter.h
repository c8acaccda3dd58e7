// "FalseContoursRemoval": detects flat areas stepped by coarse quantisation in
// luma and chroma and smooths them with the means of nearby blocks and a dither.
#pragma once

#include "oxa/buffer.h"
#include "oxa/filter_impl.h"
#include "oxa/frame.h"
#include "oxa/image.h"

namespace oxa {

class FalseContoursRemovalFilter : public OxaFilterImpl {
public:
    explicit FalseContoursRemovalFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    // NV12, progressive, planes Y and UV.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // The input's size; planes Y when UseY, UV when UseUV; in place as proposed.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Releases every buffer: the next frame starts with a zero history.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    OxaResult DeclareProperties() override;

private:
    OxaResult ReadParams();
    // (Re)allocates the maps for the source's size, the other buffers when missing.
    OxaResult InitResource(OxaFrame* pSrcFrame);
    // The luma histogram and the strength it gives.
    OxaResult AnalyzeY(OxaImage* pPlaneY);
    // The maps of the planes given (a null plane is left out) in one launch, and the copies not null.
    OxaResult Detect(OxaImage* pPlaneY, OxaImage* pPlaneUV, int width, int height, int mapPitch, OxaImage* pCopyY,
                     OxaImage* pCopyUV);
    OxaResult RemoveY(OxaImage* pPlaneY, OxaImage* pDstY, int width, int height, int mapPitch);
    OxaResult RemoveUV(OxaImage* pPlaneUV, OxaImage* pDstUV, int width, int height, int mapPitch);

    OxaInterfacePtr<OxaBuffer> m_pUVMap;
    OxaInterfacePtr<OxaBuffer> m_pYMap;
    OxaInterfacePtr<OxaBuffer> m_pDitheringMatrix;
    oxa_int32 m_cachedPitch = 0;
    oxa_uint32 m_cachedRows = 0;
    oxa_int32 m_cachedWidth = 0;
    oxa_int32 m_cachedHeight = 0;
    bool m_useY = true;
    bool m_useUV = true;
    oxa_int32 m_sliderValue = 0;
    OxaInterfacePtr<OxaBuffer> m_sliderBuffer;
    OxaInterfacePtr<OxaBuffer> m_histogram;
    OxaInterfacePtr<OxaBuffer> m_history;
};

}  // namespace oxa
