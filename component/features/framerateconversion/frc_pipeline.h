// "FrcPipeline": one output of a frame-rate-conversion cycle. Decides from
// the output's pattern record whether a picture must be made, whether the
// output starts a new input frame and where it lies between its references,
// and enqueues scene-change detection, the luma pyramid, both motion
// estimators, the frame queue and the compensator accordingly.
#pragma once

#include <array>

#include "features/shared/frc_frame_pattern_info.h"
#include "oxa/feature.h"
#include "oxa/pipeline_impl.h"

namespace oxa {

class FrcViPipeline : public OxaPipelineImpl {
public:
    // Declares FRC_Strength, FRC_Enable, FRC_Preset, FRC_Draw_Interpolation_Rect and FRC_Draw_Fallback.
    explicit FrcViPipeline(const OxaPipelineParams* params);

    OxaResult Init() override;
    OxaResult Reset() override;
    OxaResult Terminate() override;
    OxaResult Execute() override;

private:
    OxaResult ReadParams();
    OxaResult GetFramePatternInfo(OxaPropertyStorage* pContext, frcFramePatternInfo& out);
    bool AllCreated() const;
    // The sub-features in member order.
    std::array<OxaFeature*, 6> Members() const;

    OxaInterfacePtr<OxaFeature> m_pSceneChangeDetector;
    OxaInterfacePtr<OxaFeature> m_pPyramidScaler;
    OxaInterfacePtr<OxaFeature> m_pMotionEstimationForward;
    OxaInterfacePtr<OxaFeature> m_pMotionEstimationBackward;
    OxaInterfacePtr<OxaFeature> m_pFRCQueue;
    OxaInterfacePtr<OxaFeature> m_pFRCCompensator;
    bool m_prevIsReference = false;
    bool m_isCoefficientDelayed = false;
    oxa_float m_prevCoefficient = 0.0f;
    oxa_int32 m_frcStrenght = 100;
    bool m_isFrcEnabled = true;
    oxa_int32 m_preset = 1;
    bool m_drawFrcInterpolatingRect = false;
    bool m_drawFallbackResult = false;
};

}  // namespace oxa
