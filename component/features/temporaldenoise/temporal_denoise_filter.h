// "TemporalDenoise": a recursive temporal filter of both NV12 planes, each
// byte moved from the filter's previous output towards the source by a factor
// that grows with their difference, then held within the source's local range.
#pragma once

#include "oxa/filter_impl.h"
#include "oxa/image.h"

namespace oxa {

class TemporalDenoiseFilter : public OxaFilterImpl {
public:
    explicit TemporalDenoiseFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}
    ~TemporalDenoiseFilter() override;

    // NV12, planes Y and UV, frames and fields alike.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // The input's size and type; the in-place set as the connector proposes it.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Forgets the previous output: the next frame starts the recursion afresh.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    OxaResult DeclareProperties() override;

private:
    OxaResult ReadParams();
    OxaResult AllocateResources(OxaFrame* pSrcFrame);
    // Both planes through the unit of the source's type; pSrcFrame's planes
    // may be pDstFrame's.
    OxaResult DenoisePlanes(OxaFrame* pSrcFrame, OxaFrame* pDstFrame);
    // Copies the destination's planes into the previous output.
    OxaResult KeepOutput(OxaFrame* pDstFrame);

    oxa_float m_coeff = 0;
    bool m_progressiveOrHd = false;
    // The previous output: the filter's own images, copied from each
    // destination (which the framework reuses).
    OxaInterfacePtr<OxaImage> m_prevDstY;
    OxaInterfacePtr<OxaImage> m_prevDstUV;
};

}  // namespace oxa
