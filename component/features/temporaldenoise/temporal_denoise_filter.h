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
    // Both planes through the unit of the source's type into the next output,
    // which then goes to the destination and becomes the previous output;
    // pSrcFrame's planes may be pDstFrame's. ran: whether a unit ran.
    OxaResult DenoisePlanes(OxaFrame* pSrcFrame, OxaFrame* pDstFrame, bool& ran);
    // Copies the destination's planes into the previous output.
    OxaResult KeepOutput(OxaFrame* pDstFrame);

    oxa_float m_coeff = 0;
    bool m_progressiveOrHd = false;
    // The previous output: the filter's own images (the framework reuses the
    // destination's). A frame is denoised into the next output, which is
    // copied to the destination and swapped with the previous one, so that
    // the unit never reads the planes it writes.
    OxaInterfacePtr<OxaImage> m_prevDstY;
    OxaInterfacePtr<OxaImage> m_prevDstUV;
    OxaInterfacePtr<OxaImage> m_nextDstY;
    OxaInterfacePtr<OxaImage> m_nextDstUV;
};

}  // namespace oxa
