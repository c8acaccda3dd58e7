// The root pipeline "VQRootPipeline": owns the picture-quality features, exports
// their settings and decides per output which of them run.
#pragma once

#include "oxa/feature.h"
#include "oxa/pipeline_impl.h"

namespace oxa {

class VqRootPipeline : public OxaPipelineImpl {
public:
    explicit VqRootPipeline(const OxaPipelineParams* params) : OxaPipelineImpl(params) {}

    OxaResult Init() override;
    OxaResult Reset() override;
    OxaResult Terminate() override;
    OxaResult Execute() override;

private:
    // Enqueues the enhancement chain, each feature whose switch is on.
    OxaResult ExecuteProgressive();
    // Turns a detected film cadence into the context's pattern record.
    OxaResult SetPatternFromCadence(OxaPropertyStorage* pFrameContext);
    OxaResult DeclareSwitch(const wchar_t* name, const wchar_t* description);

    // The members in their order, which Reset and Terminate follow.
    static constexpr qor_size kMemberCount = 10;
    static OxaInterfacePtr<OxaFeature> VqRootPipeline::* const kMembers[kMemberCount];

    OxaInterfacePtr<OxaFeature> m_pDeinterlacePipeline;
    OxaInterfacePtr<OxaFeature> m_pVelmoVideo2;
    OxaInterfacePtr<OxaFeature> m_pTemporalDenoise;
    OxaInterfacePtr<OxaFeature> m_pDeblocking;
    OxaInterfacePtr<OxaFeature> m_pMosquitoNoiseReduction;
    OxaInterfacePtr<OxaFeature> m_pFalseContoursRemoval;
    OxaInterfacePtr<OxaFeature> m_pColorManagement;
    OxaInterfacePtr<OxaFeature> m_pEdgeEnhancement;
    OxaInterfacePtr<OxaFeature> m_pDynamicContrast;
    OxaInterfacePtr<OxaFeature> m_pFrcPipeline;
};

}  // namespace oxa
