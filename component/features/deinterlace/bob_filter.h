// "DeinterlaceBob": doubles one field of the history into a progressive frame.
#pragma once

#include "features/deinterlace/deinterlace_base_filter.h"

namespace oxa {

class BobFilter : public DeinterlaceBaseFilter {
public:
    explicit BobFilter(const OxaFilterParams* params);

    // With "ProcessToFrameStorage" the field passes through unchanged.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    OxaResult DeclareProperties() override;
    // The field of age 1 (age 0 while it is the only one); with
    // "ProcessToFrameStorage" the result goes to "StoredImageY" and
    // "StoredImageUV" instead of the output frame.
    OxaResult ExecuteMethod(OxaPropertyStorage* pFrameContext, OxaCircularBuffer* pHistory, OxaFrame* pDstFrame,
                            oxa_int32 lastPhase) override;
    oxa_uint32 GetRequiredHistorySize() override { return 1; }
};

}  // namespace oxa
