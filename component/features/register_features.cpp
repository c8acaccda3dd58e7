// The component's features, in their fixed registration order: one line per
// feature, added with the feature.
#include "features/blt/blt_filter.h"
#include "features/velmovideo2/velmovideo2_filter.h"
#include "features/vqrootpipeline/vq_root_pipeline.h"
#include "oxa/features_factory.h"

namespace oxa {

void OxaFeaturesFactory::RegisterFeatures() {
    RegisterPipeline(OXA_FEATURE_ID(VQRootPipeline), OxaPipelineFactoryOf<VqRootPipeline>);
    RegisterFilter(OXA_FEATURE_ID(VelmoVideo2), OxaFilterFactoryOf<VelmoVideo2Filter>);
    RegisterFilter(OXA_FEATURE_ID(Blt), OxaFilterFactoryOf<BltFilter>);
}

}  // namespace oxa
