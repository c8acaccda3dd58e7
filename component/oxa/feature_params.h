// What the features factory hands to the filter or pipeline it creates.
#pragma once

#include "oxa/property_storage_ex.h"

namespace oxa {

class OxaDevice;
class OxaProcessor;

// storage: the feature's own, which the filter uses as its storage.
struct OxaFilterParams {
    OxaDevice* device;
    OxaPropertyStorageEx* storage;
    const char* name;
};

// storage: the feature's own, which the pipeline uses as its storage.
struct OxaPipelineParams {
    OxaProcessor* processor;
    OxaPropertyStorageEx* storage;
    const char* name;
};

}  // namespace oxa
