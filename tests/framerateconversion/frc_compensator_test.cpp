// The compensator over frame contexts made here: references in the queue's
// rings, vector pyramids of zero vectors and a luma pyramid; which planes it
// outputs while its history grows, and the derived thresholds.
#include "features/framerateconversion/frc_compensator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "features/motionestimation/vectors_me2.h"
#include "oxa/property_storage_impl.h"
#include "oxa/pyramid_storage.h"
#include "support/device_fixture.h"
#include "support/filter_harness.h"
#include "support/plane_bytes.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Drives one compensator through a run of outputs and tells its decisions apart by a single luma
// sample. The fixture publishes the rings and pyramids in one property storage, a test fills the
// rings with flat pictures of distinct values, and a call of Output sets the flags, runs Process
// and reads the result. Outputs within a test build on each other, because the compensator keeps
// history between calls, so their order is part of the expectation. The threshold test stands
// apart and needs no device.
constexpr int kW = 64, kH = 32;

TEST(FrcThresholds, FollowTheWidthAndTheFallbackStrength) {
    const struct {
        int width, strength, longVector, bigOcclusion;
    } cases[] = {{720, 50, 200, 24}, {720, 0, 200, 29}, {1920, 50, 256, 32}, {1600, 100, 228, 23}, {3840, 50, 384, 48}};
    for (const auto& c : cases) {
        // The first two rows differ only in strength: going from 50 to 0 leaves the long vector
        // threshold at 200 and raises the occlusion one from 24 to 29. The rows of strength 50
        // show both growing with the width.
        const FrcThresholds t = FrcDerivedThresholds(c.width, c.strength);
        EXPECT_EQ(t.longVectorThresh, c.longVector) << c.width << " " << c.strength;
        EXPECT_EQ(t.bigOcclusionThresh, c.bigOcclusion) << c.width << " " << c.strength;
    }
}

class FrcCompensator : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        compensator = std::make_unique<FilterHarness<FrcVICompensatorHi>>(device, "FrcVICompensatorHi");
        ASSERT_EQ(OxaCircularBuffer::Create(4, &ringY), OxaResult::Ok);
        ASSERT_EQ(OxaCircularBuffer::Create(4, &ringUV), OxaResult::Ok);
        // The rings go in empty. PushReference fills these same objects later, so the context
        // needs no update when a test adds pictures.
        context.SetProperty(L"FrcReferenceYFramesQueue", static_cast<OxaInterface*>(ringY.Get()));
        context.SetProperty(L"FrcReferenceUVFramesQueue", static_cast<OxaInterface*>(ringUV.Get()));
        for (const wchar_t* key : {L"ME2_VectorsPyramid_FWD", L"ME2_VectorsPyramid_BWD"}) {
            OxaInterfacePtr<OxaPyramidStorage> pyramid;
            ASSERT_EQ(OxaPyramidStorage::Create(1, &pyramid), OxaResult::Ok);
            OxaInterfacePtr<VectorsME2> level0;
            ASSERT_EQ(VectorsME2::Create(device, kW / 8, kH / 8, 8, 8, 2.0f, &level0), OxaResult::Ok);
            // 64x32 luma in 8x8 blocks gives 8 x 4 vectors of four bytes each, so 128 zero bytes.
            WritePlane(level0->GetVectorsImage(), std::vector<std::uint8_t>(kW / 8 * kH / 8 * 4, 0));
            WritePlane(level0->GetAddInfoImage(), std::vector<std::uint8_t>(kW / 8 * kH / 8 * 4, 0));
            pyramid->Set(0, level0.Get());
            context.SetProperty(key, static_cast<OxaInterface*>(pyramid.Get()));
        }
        OxaInterfacePtr<OxaPyramidStorage> luma;
        ASSERT_EQ(OxaPyramidStorage::Create(2, &luma), OxaResult::Ok);
        // Only level 1 is filled, with a plane of half the frame's size (32x16); level 0 of this
        // pyramid stays empty.
        luma->Set(1, Plane(OxaChannelOrder::R, kW / 2, kH / 2, 50).Get());
        context.SetProperty(L"PyramidScalerData", static_cast<OxaInterface*>(luma.Get()));
    }
    OxaInterfacePtr<OxaImage> Plane(OxaChannelOrder order, int width, int height, int value) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(order, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, OxaMemoryFlags::None,
                                     width, height, &image),
                  OxaResult::Ok);
        // RG holds two bytes a sample, so a 32x16 chroma plane takes 1024 bytes.
        WritePlane(image.Get(), std::vector<std::uint8_t>(
                                    static_cast<std::size_t>(width) * height * (order == OxaChannelOrder::RG ? 2 : 1),
                                    static_cast<std::uint8_t>(value)));
        return image;
    }
    // A new reference picture of flat luma `value` in the rings.
    void PushReference(int value) {
        // Luma and chroma are pushed together so that the same age means the same picture in both
        // rings.
        ringY->Push(Plane(OxaChannelOrder::R, kW, kH, value).Get());
        ringUV->Push(Plane(OxaChannelOrder::RG, kW / 2, kH / 2, 128).Get());
    }
    // One output: the result and the output's first luma byte (-1 without a plane).
    std::pair<OxaResult, int> Output(bool fallback, float c, bool preReference = false) {
        compensator->filter.SetProperty(L"MakeFallbackProcessing", fallback);
        compensator->filter.SetProperty(L"MakeReferenceProc", fallback);
        compensator->filter.SetProperty(L"InterpolationCoeficient", c);
        compensator->filter.SetProperty(L"PreReferenceCompensation", preReference);
        OxaFrameImpl source(OxaFrameFormat::NV12, OxaFrameType::Progressive, kW, kH);
        source.SetAllowedPlanes(OxaNv12Planes());
        // Luma 7 is none of the values pushed as references, so a 7 in the output shows that the
        // source picture was passed on.
        source.AttachPlane(OxaPlaneId::PlaneY, Plane(OxaChannelOrder::R, kW, kH, 7).Get());
        source.AttachPlane(OxaPlaneId::PlaneUV, Plane(OxaChannelOrder::RG, kW / 2, kH / 2, 128).Get());
        OxaFrameImpl out(OxaFrameFormat::NV12, OxaFrameType::Progressive, kW, kH);
        out.SetAllowedPlanes(OxaNv12Planes());
        const OxaResult result = compensator->filter.Process(&context, &source, &out);
        OxaImage* y = out.GetPlane(OxaPlaneId::PlaneY);
        // The sample is the one in the middle of the picture, index 16 * 64 + 32 = 1056, away from
        // the borders.
        return {result, y ? ReadPlane(y)[static_cast<std::size_t>(kH / 2) * kW + kW / 2] : -1};
    }

    OxaDeviceImpl* device = nullptr;
    std::unique_ptr<FilterHarness<FrcVICompensatorHi>> compensator;
    OxaPropertyStorageImpl context;
    OxaInterfacePtr<OxaCircularBuffer> ringY, ringUV;
};

using Out = std::pair<OxaResult, int>;

// Ages 2 and 1 of the rings hold 20 and 30 (3 and 2 with the older pair).
TEST_F(FrcCompensator, InterpolatesOnceTwoVectorFieldsArePrepared) {
    // Four pushes fill the rings: 40 has age 0, 30 age 1, 20 age 2 and 10 age 3.
    for (const int value : {10, 20, 30, 40}) PushReference(value);
    EXPECT_EQ(Output(true, 0.0f), Out(OxaResult::Ok, 7));
    // One fallback output has prepared only one vector field, so even a coefficient of 0.5 still
    // gives the source.
    EXPECT_EQ(Output(false, 0.5f), Out(OxaResult::Ok, 7));
    EXPECT_EQ(Output(true, 0.0f), Out(OxaResult::Ok, 7));
    // The second field is there now: halfway between 20 and 30 is 25.
    EXPECT_EQ(Output(false, 0.5f), Out(OxaResult::Ok, 25));
    // The older pair is blended instead: halfway between 10 and 20 is 15.
    EXPECT_EQ(Output(false, 0.5f, true), Out(OxaResult::Ok, 15));
    // With the history still full, this switch alone brings the source picture back.
    compensator->filter.SetProperty(L"MakeInterpolation", false);
    EXPECT_EQ(Output(false, 0.5f), Out(OxaResult::Ok, 7));
}

TEST_F(FrcCompensator, ResetDropsTheHistory) {
    for (const int value : {10, 20, 30, 40}) PushReference(value);
    Output(true, 0.0f);
    Output(true, 0.0f);
    EXPECT_EQ(Output(false, 0.5f), Out(OxaResult::Ok, 25));
    compensator->filter.Reset();
    // The rings in the context are untouched by Reset, so the return to 7 shows that the dropped
    // history lives in the filter.
    EXPECT_EQ(Output(false, 0.5f), Out(OxaResult::Ok, 7));
}

TEST_F(FrcCompensator, MissingContextDataFails) {
    for (const int value : {10, 20, 30, 40}) PushReference(value);
    // The forward pyramid stays, so one absent direction is enough to fail an output.
    context.RemoveProperty(L"ME2_VectorsPyramid_BWD");
    EXPECT_EQ(Output(true, 0.0f).first, OxaResult::Fail);
    OxaFrameImpl out(OxaFrameFormat::NV12, OxaFrameType::Progressive, kW, kH);
    EXPECT_EQ(compensator->filter.Process(&context, nullptr, &out), OxaResult::InvalidArgument);
}

}  // namespace
