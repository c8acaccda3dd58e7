/*
 * Builds a processor on the fake device for each test and makes the frames and features to drive
 * it. SetUp needs the base fixture's device first, and registers the scripted filter so that
 * NewScripted can create features by name. Those features are also kept in the fixture, so they
 * live until TearDown.
 */
#include "support/processor_fixture.h"

#include "support/plane_bytes.h"

using namespace oxa;

namespace testing_support {

void ProcessorTest::SetUp() {
    FakeDeviceTest::SetUp();
    processor = std::make_unique<OxaProcessorImpl>(device.get());
    RegisterScriptedFilter();
}

void ProcessorTest::TearDown() {
    // Features and planes go before the processor, and the processor before the base fixture takes
    // down the device they were made on.
    features.clear();
    input.ReleasePlanes();
    output.ReleasePlanes();
    processor.reset();
    FakeDeviceTest::TearDown();
}

void ProcessorTest::InitSurfaceFrame(OxaFrameImpl* frame, int width, int height) {
    qor::QORPtr<qor::QORSurface> surface(
        MakeFakeSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_NV12,
                        {{qor::QOR_PLANE_LUMA, width, height, 1}, {qor::QOR_PLANE_RG, width / 2, height / 2, 2}}),
        false);
    ASSERT_EQ(device->InitFrame(frame, surface.Get()), OxaResult::Ok);
    ASSERT_EQ(frame->GetPlanesSet(), kNv12Planes);
}

OxaFeature* ProcessorTest::NewScripted(const FilterScript& script) {
    OxaInterfacePtr<OxaFeature> feature;
    EXPECT_EQ(processor->CreateFeature("TestScripted", &feature), OxaResult::Ok);
    if (feature.IsNull()) return nullptr;
    ScriptedOf(feature)->script = script;
    features.push_back(feature);
    return feature;
}

void ProcessorTest::FillFrame(OxaFrameImpl& frame, int seed) {
    for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
        OxaImage* plane = frame.GetPlane(id);
        ASSERT_NE(plane, nullptr);
        // The plane's id is added to the seed, so Y and UV get different patterns.
        WritePlane(plane, PatternFor(plane, seed + static_cast<int>(id)));
    }
}

}  // namespace testing_support
