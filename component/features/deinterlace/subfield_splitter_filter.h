// "SubfieldSplitter": cuts the current field out of an interlaced NV12 frame.
#pragma once

#include "oxa/filter_impl.h"

namespace oxa {

class SubfieldSplitterFilter : public OxaFilterImpl {
public:
    explicit SubfieldSplitterFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // The field of "DeintFramePhase" in the source frame's field order.
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    OxaResult DeclareProperties() override;
};

}  // namespace oxa
