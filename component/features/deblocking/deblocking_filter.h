// "Deblocking": smooths the 8 x 8 block grid that block-based compression
// leaves, in place on the destination frame.
#pragma once

#include "features/deblocking/deblocking_support.h"
#include "oxa/buffer.h"
#include "oxa/filter_impl.h"

namespace oxa {

inline constexpr const wchar_t* PropertyStrength = L"DeblockingStrength";
inline constexpr const wchar_t* PropertyDrawBlockMap = L"DrawBlockMap";

class DeblockingFilter : public OxaFilterImpl {
public:
    explicit DeblockingFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Releases the maps.
    OxaResult Reset() override;
    // Detection, weight averaging, vertical then horizontal removal on the
    // destination (the source copied into it first when it is another
    // frame's). A frame with no whole block passes unchanged.
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    OxaResult DeclareProperties() override;

private:
    // Sizes the six maps for map and zeroes them when either dimension changed.
    OxaResult PrepareMaps(DeblockingBlockMap map);

    OxaInterfacePtr<OxaBuffer> m_pclFlagV;
    OxaInterfacePtr<OxaBuffer> m_pclFlagH;
    OxaInterfacePtr<OxaBuffer> m_pclWeightsV;
    OxaInterfacePtr<OxaBuffer> m_pclWeightsH;
    OxaInterfacePtr<OxaBuffer> m_pclWeightsVPass2;
    OxaInterfacePtr<OxaBuffer> m_pclWeightsHPass2;
    // The block map the six maps hold; empty after construction and Reset.
    DeblockingBlockMap m_blockMap{0, 0};
    oxa_int32 m_strength = 0;
};

}  // namespace oxa
