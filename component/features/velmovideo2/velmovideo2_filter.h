// The stabilisation stage "VelmoVideo2": declares its settings and passes the
// picture through unchanged.
#pragma once

#include "oxa/filter_impl.h"

namespace oxa {

class VelmoVideo2Filter : public OxaFilterImpl {
public:
    explicit VelmoVideo2Filter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Copies the Y and UV planes of the source into the destination.
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    OxaResult DeclareProperties() override;
};

}  // namespace oxa
