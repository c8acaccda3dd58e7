// The "SceneChangeDetector" filter on device frames: its record over a cut and
// the frames after it, what a repeat or a skipped frame leaves, Reset, narrow
// frames, its negotiation and its refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "features/scenechange/scene_change_detector.h"
#include "features/scenechange/scene_change_record.h"
#include "oxa/feature_filter.h"
#include "oxa/features_factory.h"
#include "oxa/interface_helpers.h"
#include "oxa/processor_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/execution_flag_check.h"
#include "support/filter_harness.h"
#include "support/nv12_frame.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 320, kHeight = 180;

Bytes Uniform(std::uint8_t level) { return Bytes(kWidth * kHeight, level); }

Bytes Texture(int seed) {
    std::mt19937 random(seed);
    Bytes y(kWidth * kHeight);
    for (auto& b : y) b = static_cast<std::uint8_t>(random());
    return y;
}

// Blocks of four levels from base, 60 apart, with a little noise: a histogram of narrow peaks.
Bytes Peaks(int base) {
    std::mt19937 random(9);
    Bytes y(kWidth * kHeight);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
            y[row * kWidth + x] = static_cast<std::uint8_t>(base + 60 * ((x / 16 + row / 16) % 4) + random() % 3);
    return y;
}

SceneChangeRecord ReadRecord(OxaInterface* published) {
    SceneChangeRecord record{};
    OxaBuffer* buffer = OxaQueryInterface<OxaBuffer>(published);
    EXPECT_NE(buffer, nullptr);
    if (buffer) {
        EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, sizeof(record), &record), OxaResult::Ok);
    }
    return record;
}

bool Same(const SceneChangeRecord& a, const SceneChangeRecord& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

class SceneChange : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        harness = std::make_unique<FilterHarness<SceneChangeDetector>>(device, "SceneChangeDetector");
    }
    // One frame of luma y through the filter in a fresh frame context; what it published.
    OxaInterface* Process(const Bytes& y, int width = kWidth, int height = kHeight) {
        auto frame = NewNv12Frame(width, height);
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), y);
        context = std::make_unique<OxaPropertyStorageImpl>();
        EXPECT_EQ(harness->filter.Process(context.get(), frame.get(), frame.get()), OxaResult::Ok);
        EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneY)), y);
        OxaInterface* published = nullptr;
        EXPECT_EQ(context->GetProperty(kSceneChangeRecordKey, &published), OxaResult::Ok);
        return published;
    }
    SceneChangeRecord Measure(const Bytes& y) { return ReadRecord(Process(y)); }

    OxaDeviceImpl* device = nullptr;
    std::unique_ptr<FilterHarness<SceneChangeDetector>> harness;
    std::unique_ptr<OxaPropertyStorageImpl> context;
};

// Five black frames, the first a cut of its own, then one textured picture five
// times: one cut on the texture, marked in the low four history bits for it
// and the next three frames; after Reset the same frames give the same records.
TEST_F(SceneChange, ACutIsMarkedForFourFramesAndTheRecordsRepeat) {
    std::vector<Bytes> frames(5, Uniform(0));
    frames.insert(frames.end(), 5, Texture(1));
    std::vector<std::vector<SceneChangeRecord>> runs(2);
    for (auto& records : runs) {
        ASSERT_EQ(harness->filter.Reset(), OxaResult::Ok);
        for (const Bytes& y : frames) records.push_back(Measure(y));
    }
    const std::vector<SceneChangeRecord>& r = runs[0];
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        const bool cut = n == 0 || n == 5;
        if (cut) {
            EXPECT_GT(r[n].value, 0.45f);
        } else {
            EXPECT_LT(r[n].value, 0.01f);
        }
        EXPECT_EQ(r[n].history & 1u, cut ? 1u : 0u);
        EXPECT_EQ((r[n].history & 15u) != 0, n < 4 || (n >= 5 && n < 9));
        EXPECT_EQ(r[n].counter, 0u);
        EXPECT_TRUE(Same(runs[1][n], r[n]));
    }
    EXPECT_EQ(r[9].history, (1u << 9) | (1u << 4));
}

// The one-bin shifts of the comparison absorb a brightness change of one level,
// not of two.
TEST_F(SceneChange, AOneLevelBrightnessChangeIsNoCut) {
    Measure(Peaks(20));
    EXPECT_LT(Measure(Peaks(21)).value, 0.01f);
    EXPECT_GT(Measure(Peaks(23)).value, 0.1f);
}

// A repeat (FilterExecutionFlag 1) republishes the record; a context that
// already has one is left alone. Either way the picture is not measured: the
// next measured frame is compared with the one before.
TEST_F(SceneChange, ARepeatOrAFrameWithARecordMeasuresNothing) {
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "repeat" : "record present");
        ASSERT_EQ(harness->filter.Reset(), OxaResult::Ok);
        OxaInterface* first = Process(Texture(1));
        const SceneChangeRecord before = ReadRecord(first);
        auto frame = NewNv12Frame(kWidth, kHeight);
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), Uniform(0));
        OxaPropertyStorageImpl skipped;
        if (repeat) {
            ASSERT_EQ(harness->filter.SetProperty(L"FilterExecutionFlag", oxa_int32{1}), OxaResult::Ok);
        } else {
            ASSERT_EQ(skipped.SetProperty(kSceneChangeRecordKey, oxa_int32{7}), OxaResult::Ok);
        }
        ASSERT_EQ(harness->filter.Process(&skipped, frame.get(), frame.get()), OxaResult::Ok);
        if (repeat) {
            OxaInterface* again = nullptr;
            ASSERT_EQ(skipped.GetProperty(kSceneChangeRecordKey, &again), OxaResult::Ok);
            EXPECT_EQ(again, first);
            EXPECT_TRUE(Same(ReadRecord(again), before));
        } else {
            oxa_int32 kept = 0;
            EXPECT_EQ(skipped.GetProperty(kSceneChangeRecordKey, &kept), OxaResult::Ok);
            EXPECT_EQ(kept, 7);
        }
        ASSERT_EQ(harness->filter.SetProperty(L"FilterExecutionFlag", oxa_int32{0}), OxaResult::Ok);
        const SceneChangeRecord next = Measure(Texture(1));
        EXPECT_LT(next.value, 0.01f);
        EXPECT_EQ(next.history, before.history << 1);
    }
}

// Frames without a whole texel or a row per region count nothing, launch
// nothing and still publish: a cut first, then no change.
TEST_F(SceneChange, NarrowAndFlatFramesPublishWithoutALaunch) {
    const struct {
        int width, height;
    } sizes[] = {{8, 8}, {10, 64}, {64, 2}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width * 1000 + size.height);
        ASSERT_EQ(harness->filter.Reset(), OxaResult::Ok);
        const Bytes y = Bytes(static_cast<std::size_t>(size.width) * size.height, 90);
        TraceCapture traces;
        EXPECT_GT(ReadRecord(Process(y, size.width, size.height)).value, 0.45f);
        EXPECT_EQ(ReadRecord(Process(y, size.width, size.height)).value, 0.0f);
        EXPECT_TRUE(traces.Records().empty());
    }
}

TEST_F(SceneChange, NegotiatesLumaInAndWritesNoPlane) {
    OxaFrameMeta in{OxaFrameFormat::BGRA, OxaFrameType::Field, 640, 360, OxaPlanesSet::None};
    ASSERT_EQ(harness->filter.NegotiateInput(&in), OxaResult::Ok);
    EXPECT_EQ(in.format, OxaFrameFormat::NV12);
    EXPECT_EQ(in.type, OxaFrameType::Progressive);
    EXPECT_EQ(in.planes, OxaPlaneBit(OxaPlaneId::PlaneY));
    EXPECT_EQ(in.width, 640);
    OxaFrameOutputMeta out{};
    out.planes = out.inPlace = out.attachable = OxaPlaneBit(OxaPlaneId::PlaneY);
    ASSERT_EQ(harness->filter.NegotiateOutput(&in, &out), OxaResult::Ok);
    EXPECT_EQ(out.format, OxaFrameFormat::NV12);
    EXPECT_EQ(out.type, OxaFrameType::Progressive);
    EXPECT_EQ(out.width, 640);
    EXPECT_EQ(out.height, 360);
    EXPECT_EQ(out.planes, OxaPlanesSet::None);
    EXPECT_EQ(out.inPlace, OxaPlanesSet::None);
    EXPECT_EQ(out.attachable, OxaPlanesSet::None);

    TraceCapture traces;
    EXPECT_EQ(harness->filter.NegotiateInput(nullptr), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pInMeta != 0) failed\n"));
    EXPECT_EQ(harness->filter.NegotiateOutput(&in, nullptr), OxaResult::InvalidArgument);
    EXPECT_EQ(harness->filter.NegotiateOutput(nullptr, &out), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"((pInMeta != 0) && (pOutMeta != 0)) failed\n"));
}

// No frame or context gives 2; a frame without a Y plane fails the histogram
// step with 1, traced, and publishes nothing.
TEST_F(SceneChange, MissingFramesPlanesAndContextsAreRefused) {
    OxaPropertyStorageImpl ctx;
    auto frame = NewNv12Frame(kWidth, kHeight);
    TraceCapture traces;
    EXPECT_EQ(harness->filter.Process(&ctx, nullptr, nullptr), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pSource != 0) failed\n"));
    EXPECT_EQ(harness->filter.Process(nullptr, frame.get(), frame.get()), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pContext != 0) failed\n"));
    OxaFrameImpl chromaOnly(OxaFrameFormat::NV12, OxaFrameType::Progressive, kWidth, kHeight);
    ASSERT_EQ(chromaOnly.AllocatePlanes(device, OxaPlaneBit(OxaPlaneId::PlaneUV)), OxaResult::Ok);
    EXPECT_EQ(harness->filter.Process(&ctx, &chromaOnly, &chromaOnly), OxaResult::Fail);
    EXPECT_TRUE(traces.Has(L"(err == OxaResult::Ok) failed\n"));
    EXPECT_FALSE(ctx.HasProperty(kSceneChangeRecordKey));
}

// The feature's declarations: the execution flag, then one selection per unit,
// each with the device implementation only.
TEST_F(SceneChange, TheFeatureDeclaresItsFlagAndTwoDeviceUnits) {
    OxaProcessorImpl processor(device);
    OxaInterfacePtr<OxaFeature> feature;
    ASSERT_EQ(processor.CreateFeature("SceneChangeDetector", &feature), OxaResult::Ok);
    ASSERT_NE(dynamic_cast<SceneChangeDetector*>(QueryFeatureFilterInterface(feature)->GetFilter()), nullptr);
    ASSERT_EQ(feature->GetPropertyInfoCount(), 3u);
    ExpectExecutionFlag(feature->GetPropertyInfoAt(0), L"Execution Flag");
    const wchar_t* units[] = {L"SCDHistogram", L"SCDDivergence"};
    for (qor_size i = 0; i < 2; ++i) {
        const OxaPropertyInfo* unit = feature->GetPropertyInfoAt(i + 1);
        EXPECT_STREQ(unit->name, units[i]);
        EXPECT_STREQ(unit->enumList[0].name, L"CL");
        EXPECT_EQ(unit->enumList[1].name, nullptr);
    }
}

}  // namespace
