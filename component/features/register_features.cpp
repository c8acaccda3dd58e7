// The component's features, in their fixed registration order: one line per
// feature, added with the feature.
#include "oxa/features_factory.h"

namespace oxa {

void OxaFeaturesFactory::RegisterFeatures() {}

}  // namespace oxa
