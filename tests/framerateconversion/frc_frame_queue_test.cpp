// The frame queue: which reference picture it passes on, what its reference
// rings hold, and that a picture kept from a reused surface keeps its pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "features/framerateconversion/frc_frame_queue_filter.h"
#include "oxa/circular_buffer.h"
#include "oxa/interface_helpers.h"
#include "oxa/property_storage_impl.h"
#include "oxa/pyramid_storage.h"
#include "support/device_fixture.h"
#include "support/filter_harness.h"
#include "support/nv12_frame.h"
#include "support/plane_bytes.h"

using namespace oxa;
using namespace testing_support;

namespace {

constexpr int kW = 64, kH = 16;

class FrcFrameQueue : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        queue = std::make_unique<FilterHarness<FrcFrameQueueFilter>>(device, "FrcFrameQueueFilter");
    }
    // One output of the queue for a source whose luma is all `value`; the
    // luma value of the picture passed on.
    int Step(OxaFrame* source, int value, bool reference) {
        WritePlane(source->GetPlane(OxaPlaneId::PlaneY), std::vector<std::uint8_t>(kW * kH, value));
        queue->filter.SetProperty(L"ReferenceFrame", reference);
        OxaFrameImpl out(OxaFrameFormat::NV12, OxaFrameType::Progressive, kW, kH);
        out.SetAllowedPlanes(OxaNv12Planes());
        EXPECT_EQ(queue->filter.Process(&context, source, &out), OxaResult::Ok);
        passedY = out.GetPlane(OxaPlaneId::PlaneY);
        return passedY.IsNull() ? -1 : ReadPlane(passedY.Get())[0];
    }
    OxaCircularBuffer* Ring(const wchar_t* key) { return OxaQueryInterfaceProperty<OxaCircularBuffer>(&context, key); }
    // The luma values of the reference ring, newest first.
    std::vector<int> References() {
        std::vector<int> values;
        OxaCircularBuffer* ring = Ring(L"FrcReferenceYFramesQueue");
        for (oxa_uint32 age = 0; ring && age < ring->GetCurrentSize(); ++age)
            values.push_back(ReadPlane(QueryImageInterface(ring->Get(age)))[0]);
        return values;
    }

    OxaDeviceImpl* device = nullptr;
    std::unique_ptr<FilterHarness<FrcFrameQueueFilter>> queue;
    OxaPropertyStorageImpl context;
    OxaInterfacePtr<OxaImage> passedY;
};

// The host fills one surface again for every input: what the queue keeps must
// still show the earlier pictures.
TEST_F(FrcFrameQueue, ReferencesFromAReusedSurfaceKeepTheirPixels) {
    std::unique_ptr<OxaFrameImpl> surface = NewNv12Frame(kW, kH);
    EXPECT_EQ(Step(surface.get(), 10, true), 10);
    EXPECT_EQ(Step(surface.get(), 20, true), 10);
    EXPECT_EQ(Step(surface.get(), 30, true), 10);
    EXPECT_EQ(Step(surface.get(), 40, true), 20);
    EXPECT_EQ(Step(surface.get(), 50, true), 30);
    EXPECT_EQ(References(), (std::vector<int>{50, 40, 30, 20}));
    EXPECT_NE(passedY.Get(), surface->GetPlane(OxaPlaneId::PlaneY));
    EXPECT_EQ(Ring(L"FrcReferenceUVFramesQueue")->GetCurrentSize(), 4u);
}

TEST_F(FrcFrameQueue, PooledPlanesAreKeptAsTheyAre) {
    std::unique_ptr<OxaFrameImpl> pooled = NewNv12Frame(device, OxaFrameType::Progressive, kW, kH);
    Step(pooled.get(), 10, true);
    EXPECT_EQ(passedY.Get(), pooled->GetPlane(OxaPlaneId::PlaneY));
}

// Outputs between two input frames repeat the newest input and leave the
// reference rings alone; the first output is a reference whatever it says.
TEST_F(FrcFrameQueue, NonReferenceOutputsRepeatTheNewestInput) {
    std::unique_ptr<OxaFrameImpl> surface = NewNv12Frame(kW, kH);
    EXPECT_EQ(Step(surface.get(), 10, false), 10);
    EXPECT_EQ(Step(surface.get(), 20, false), 10);
    EXPECT_EQ(Step(surface.get(), 30, false), 10);
    EXPECT_EQ(References(), (std::vector<int>{10}));
    EXPECT_EQ(Step(surface.get(), 40, true), 10);
    EXPECT_EQ(References(), (std::vector<int>{40, 10}));
}

TEST_F(FrcFrameQueue, PassThroughKeepsNothingAndStillPublishesTheRings) {
    std::unique_ptr<OxaFrameImpl> surface = NewNv12Frame(kW, kH);
    queue->filter.SetProperty(L"PassFramesThrough", true);
    EXPECT_EQ(Step(surface.get(), 10, true), 10);
    EXPECT_EQ(passedY.Get(), surface->GetPlane(OxaPlaneId::PlaneY));
    ASSERT_NE(Ring(L"FrcReferenceYFramesQueue"), nullptr);
    EXPECT_EQ(References(), std::vector<int>{});
}

TEST_F(FrcFrameQueue, ResetStartsEmptyAndOutputsTheNextPicture) {
    std::unique_ptr<OxaFrameImpl> surface = NewNv12Frame(kW, kH);
    Step(surface.get(), 10, true);
    Step(surface.get(), 20, true);
    queue->filter.Reset();
    EXPECT_EQ(Step(surface.get(), 30, false), 30);
    EXPECT_EQ(References(), (std::vector<int>{30}));
}

// A reference takes the luma that the context's pyramid kept of the same
// picture, where its level 0 has the luma's size; otherwise it keeps its own copy.
TEST_F(FrcFrameQueue, AReferenceTakesTheLumaThePyramidKept) {
    const struct {
        const char* name;
        int width;
        bool reference;
        int passed;
    } cases[] = {{"same_size", kW, true, 77}, {"other_size", kW / 2, true, 10}, {"not_a_reference", kW, false, 10}};
    for (const auto& c : cases) {
        queue->filter.Reset();
        std::unique_ptr<OxaFrameImpl> kept = NewNv12Frame(device, OxaFrameType::Progressive, c.width, kH);
        OxaImage* level0 = kept->GetPlane(OxaPlaneId::PlaneY);
        WritePlane(level0, std::vector<std::uint8_t>(static_cast<std::size_t>(c.width) * kH, 77));
        OxaInterfacePtr<OxaPyramidStorage> pyramid;
        ASSERT_EQ(OxaPyramidStorage::Create(2, &pyramid), OxaResult::Ok);
        pyramid->Set(0, level0);
        context.SetProperty(L"PyramidScalerData", static_cast<OxaInterface*>(pyramid.Get()));
        std::unique_ptr<OxaFrameImpl> surface = NewNv12Frame(kW, kH);
        EXPECT_EQ(Step(surface.get(), 10, c.reference), c.passed) << c.name;
        EXPECT_EQ(passedY.Get() == level0, c.passed == 77) << c.name;
    }
}

TEST_F(FrcFrameQueue, OutputPlanesAreAttachedNotWrittenInPlace) {
    OxaFrameMeta in{OxaFrameFormat::NV12, OxaFrameType::Progressive, 720, 480, OxaPlanesSet::None};
    OxaFrameOutputMeta out{};
    out.inPlace = OxaNv12Planes();
    ASSERT_EQ(queue->filter.NegotiateOutput(&in, &out), OxaResult::Ok);
    EXPECT_EQ(out.inPlace, OxaPlanesSet::None);
    EXPECT_EQ(out.attachable, OxaNv12Planes());
    EXPECT_EQ(out.width, 720);
    EXPECT_EQ(queue->filter.NegotiateOutput(nullptr, &out), OxaResult::InvalidArgument);
    EXPECT_EQ(queue->filter.Process(&context, nullptr, nullptr), OxaResult::InvalidArgument);
}

}  // namespace
