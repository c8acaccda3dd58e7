// The component's features, in their fixed registration order: one line per
// feature, added with the feature.
#include "features/blt/blt_filter.h"
#include "features/colormanagement/color_management_filter.h"
#include "features/deblocking/deblocking_filter.h"
#include "features/deinterlace/bob_filter.h"
#include "features/deinterlace/cadence_detect_filter.h"
#include "features/deinterlace/cadence_reconstruct_filter.h"
#include "features/deinterlace/caf7_filter.h"
#include "features/deinterlace/deinterlace_pipeline.h"
#include "features/deinterlace/directional_filter.h"
#include "features/deinterlace/history_queue_filter.h"
#include "features/deinterlace/ma2_filter.h"
#include "features/deinterlace/subfield_splitter_filter.h"
#include "features/deinterlace/weave_filter.h"
#include "features/dynamiccontrast/dynamic_contrast_filter.h"
#include "features/edgeenhancement/edge_enhancement_filter.h"
#include "features/falsecontours/false_contours_filter.h"
#include "features/framerateconversion/frc_compensator.h"
#include "features/framerateconversion/frc_frame_queue_filter.h"
#include "features/framerateconversion/frc_pipeline.h"
#include "features/mosquitonoise/mosquito_noise_filter.h"
#include "features/motionestimation/motion_estimation_filter.h"
#include "features/pyramidscaler/pyramid_scaler_filter.h"
#include "features/scenechange/scene_change_detector.h"
#include "features/temporaldenoise/temporal_denoise_filter.h"
#include "features/velmovideo2/velmovideo2_filter.h"
#include "features/vqrootpipeline/vq_root_pipeline.h"
#include "oxa/features_factory.h"

namespace oxa {

// Binds each feature id to a factory template instantiated for its class, with pipelines and
// filters going through separate register calls and templates. The id and the class name are
// written independently and can differ, as in VQRootPipeline with VqRootPipeline or
// DeinterlaceWeave with WeaveFilter, so search for both when tracing a feature. The sequence of
// calls is the registration order, so a line inserted in the middle moves the features after it
// one place down.
void OxaFeaturesFactory::RegisterFeatures() {
    RegisterPipeline(OXA_FEATURE_ID(VQRootPipeline), OxaPipelineFactoryOf<VqRootPipeline>);
    RegisterPipeline(OXA_FEATURE_ID(DeinterlacePipeline), OxaPipelineFactoryOf<DeinterlacePipeline>);
    // The nine filters from here to SubfieldSplitter are registered under ids of their own, apart
    // from the id of DeinterlacePipeline.
    RegisterFilter(OXA_FEATURE_ID(CadenceDetect), OxaFilterFactoryOf<CadenceDetectFilter>);
    RegisterFilter(OXA_FEATURE_ID(CadenceReconstruct), OxaFilterFactoryOf<CadenceReconstructFilter>);
    RegisterFilter(OXA_FEATURE_ID(DeinterlaceWeave), OxaFilterFactoryOf<WeaveFilter>);
    RegisterFilter(OXA_FEATURE_ID(DeinterlaceBob), OxaFilterFactoryOf<BobFilter>);
    RegisterFilter(OXA_FEATURE_ID(DeinterlaceDirectional), OxaFilterFactoryOf<DirectionalFilter>);
    RegisterFilter(OXA_FEATURE_ID(DeinterlaceCAF7), OxaFilterFactoryOf<CAF7Filter>);
    RegisterFilter(OXA_FEATURE_ID(DeinterlaceMA2), OxaFilterFactoryOf<MA2Filter>);
    RegisterFilter(OXA_FEATURE_ID(HistoryQueue), OxaFilterFactoryOf<HistoryQueueFilter>);
    RegisterFilter(OXA_FEATURE_ID(SubfieldSplitter), OxaFilterFactoryOf<SubfieldSplitterFilter>);
    RegisterFilter(OXA_FEATURE_ID(VelmoVideo2), OxaFilterFactoryOf<VelmoVideo2Filter>);
    RegisterFilter(OXA_FEATURE_ID(TemporalDenoise), OxaFilterFactoryOf<TemporalDenoiseFilter>);
    RegisterFilter(OXA_FEATURE_ID(Deblocking), OxaFilterFactoryOf<DeblockingFilter>);
    RegisterFilter(OXA_FEATURE_ID(MosquitoNoiseReduction), OxaFilterFactoryOf<MosquitoNoiseFilter>);
    RegisterFilter(OXA_FEATURE_ID(FalseContoursRemoval), OxaFilterFactoryOf<FalseContoursRemovalFilter>);
    RegisterFilter(OXA_FEATURE_ID(ColorManagement), OxaFilterFactoryOf<ColorManagementFilter>);
    RegisterFilter(OXA_FEATURE_ID(EdgeEnhancement), OxaFilterFactoryOf<EdgeEnhancementFilter>);
    RegisterFilter(OXA_FEATURE_ID(DynamicContrast), OxaFilterFactoryOf<DynamicContrastFilter>);
    // A pipeline between filters: it needs RegisterPipeline and the pipeline factory, unlike its
    // neighbours, and moving it up to the other two pipelines would change the fixed order.
    RegisterPipeline(OXA_FEATURE_ID(FrcPipeline), OxaPipelineFactoryOf<FrcViPipeline>);
    RegisterFilter(OXA_FEATURE_ID(PyramidScaler), OxaFilterFactoryOf<PyramidScalerVIFilter>);
    RegisterFilter(OXA_FEATURE_ID(FrcFrameQueueFilter), OxaFilterFactoryOf<FrcFrameQueueFilter>);
    // Hi, Middle and Low are three ids bound to three classes, not one class with a setting, so a
    // further variant needs its own id, class and line here.
    RegisterFilter(OXA_FEATURE_ID(FrcVICompensatorHi), OxaFilterFactoryOf<FrcVICompensatorHi>);
    RegisterFilter(OXA_FEATURE_ID(FrcVICompensatorMiddle), OxaFilterFactoryOf<FrcVICompensatorMiddle>);
    RegisterFilter(OXA_FEATURE_ID(FrcVICompensatorLow), OxaFilterFactoryOf<FrcVICompensatorLow>);
    RegisterFilter(OXA_FEATURE_ID(SceneChangeDetector), OxaFilterFactoryOf<SceneChangeDetector>);
    RegisterFilter(OXA_FEATURE_ID(MotionEstimationVI), OxaFilterFactoryOf<MotionEstimationVIFilter>);
    // Last in the order; a feature appended below this line leaves the places of the existing ones
    // as they are.
    RegisterFilter(OXA_FEATURE_ID(Blt), OxaFilterFactoryOf<BltFilter>);
}

}  // namespace oxa
