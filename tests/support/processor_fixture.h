// A processor over the fake device, with NV12 frames made from host surfaces
// and scripted filter features.
#pragma once

#include <memory>

#include "oxa/processor_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/fake_device_fixture.h"
#include "support/scripted_filter.h"

namespace testing_support {

class ProcessorTest : public FakeDeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An NV12 frame over a new host surface of that size (planes attached).
    void InitSurfaceFrame(oxa::OxaFrameImpl* frame, int width, int height);
    // A new "TestScripted" feature with that script.
    oxa::OxaFeature* NewScripted(const FilterScript& script);
    // Fills the frame's planes with patterns of the seed.
    void FillFrame(oxa::OxaFrameImpl& frame, int seed);

    std::unique_ptr<oxa::OxaProcessorImpl> processor;
    oxa::OxaPropertyStorageImpl frameContext;
    oxa::OxaFrameImpl input;
    oxa::OxaFrameImpl output;
    // The features the test made, released at TearDown.
    std::vector<oxa::OxaInterfacePtr<oxa::OxaFeature>> features;
};

}  // namespace testing_support
