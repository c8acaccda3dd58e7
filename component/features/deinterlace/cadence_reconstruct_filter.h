// "CadenceReconstruct": rebuilds a progressive frame from the two fields of
// one film picture that "CadenceResult" names.
#pragma once

#include "oxa/filter_impl.h"

namespace oxa {

class CadenceReconstructFilter : public OxaFilterImpl {
public:
    explicit CadenceReconstructFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    OxaResult DeclareProperties() override;
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSource, OxaFrame* pDestination) override;
};

}  // namespace oxa
