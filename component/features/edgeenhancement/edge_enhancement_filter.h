// "EdgeEnhancement": sharpens the luma plane of an NV12 frame; chroma passes unchanged.
#pragma once

#include "oxa/filter_impl.h"

namespace oxa {

class EdgeEnhancementFilter : public OxaFilterImpl {
public:
    explicit EdgeEnhancementFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    // NV12, progressive, plane Y.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // Plane Y of the input's size; the in-place set as the connector proposes it.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    OxaResult DeclareProperties() override;

private:
    OxaResult ReadParams();

    oxa_float m_strength = 0;
};

}  // namespace oxa
