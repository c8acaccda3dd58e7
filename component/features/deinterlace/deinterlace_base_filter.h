// The base of the deinterlacers: checks the field history, reads the newest
// field's parity and runs the method, which writes a progressive NV12 frame of twice
// the field's height from the fields of "FrameHistory".
#pragma once

#include "oxa/circular_buffer.h"
#include "oxa/filter_impl.h"

namespace oxa {

class DeinterlaceBaseFilter : public OxaFilterImpl {
public:
    explicit DeinterlaceBaseFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    OxaResult Process(OxaPropertyStorage* pFrameContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;

    // lastPhase: the parity of the newest field (1 bottom), the splitter's
    // "DeintFieldParity"; "DeintFramePhase" where no splitter gave one (the
    // same for top-field-first input).
    virtual OxaResult ExecuteMethod(OxaPropertyStorage* pFrameContext, OxaCircularBuffer* pHistory,
                                    OxaFrame* pDstFrame, oxa_int32 lastPhase) = 0;
    // pSrcFrame (the current field) gives only sizes.
    virtual OxaResult InitAlgorithmResources(OxaFrame*, OxaDevice*) { return OxaResult::Ok; }
    // The number of fields the method reads.
    virtual oxa_uint32 GetRequiredHistorySize() = 0;
};

}  // namespace oxa
