// A feature filter under test over a storage of its own, and NV12 frames of
// pooled device planes to run it on.
#pragma once

#include <memory>

#include "oxa/device.h"
#include "oxa/feature_params.h"
#include "oxa/frame_impl.h"
#include "oxa/property_storage_ex_impl.h"

namespace testing_support {

// The filter F, initialised; terminated when the harness goes.
template <class F>
class FilterHarness {
public:
    FilterHarness(oxa::OxaDevice* device, const char* name) : params{device, &storage, name}, filter(&params) {
        filter.Init();
    }
    ~FilterHarness() { filter.Terminate(); }
    FilterHarness(const FilterHarness&) = delete;
    FilterHarness& operator=(const FilterHarness&) = delete;

    oxa::OxaPropertyStorageExImpl storage;
    oxa::OxaFilterParams params;
    F filter;
};

// An NV12 frame of that type and size with both planes from the device.
std::unique_ptr<oxa::OxaFrameImpl> NewNv12Frame(oxa::OxaDevice* device, oxa::OxaFrameType type, int width, int height);

}  // namespace testing_support
