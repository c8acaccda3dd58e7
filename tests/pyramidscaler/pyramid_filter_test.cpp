// The pyramid scaler filter on device frames: level sizes, uniform pictures,
// the levels as the host rule's chain, "Repeat", pyramids that readers still
// hold, failed builds, and its refusals.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "features/pyramidscaler/pyramid_scaler_filter.h"
#include "oxa/feature_filter.h"
#include "oxa/frame_output_meta.h"
#include "oxa/processor_impl.h"
#include "oxa/property_storage_impl.h"
#include "pyramidscaler/pyramid_reference.h"
#include "support/device_fixture.h"
#include "support/execution_flag_check.h"
#include "support/filter_harness.h"
#include "support/nv12_frame.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

// The name under which the filter puts its pyramid into the frame context.
const wchar_t kKey[] = L"PyramidScalerData";

// Each test gets its own filter with its own settings, on the shared device. Members are destroyed
// in reverse order, so the contexts and the pyramids they hold go before the harness with the
// filter.
class PyramidFilter : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        // A skip here keeps the test body from running, so tests may use device and harness
        // without checking them.
        if (!device) GTEST_SKIP() << "no OpenCL device";
        harness = std::make_unique<FilterHarness<PyramidScalerVIFilter>>(device, "PyramidScaler");
    }
    // Only luma gets known bytes. A test that compares chroma has to write it first.
    std::unique_ptr<OxaFrameImpl> Frame(int width, int height, const Bytes& luma) {
        auto frame = NewNv12Frame(device, OxaFrameType::Progressive, width, height);
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), luma);
        return frame;
    }
    // The assertion returns from this helper only; the calling test runs on after a refused value.
    void Set(const wchar_t* name, const OxaVariant& value) {
        ASSERT_EQ(harness->storage.SetPropertyVariant(name, value), OxaResult::Ok) << name;
    }
    // The same frame serves as input and output. The queue is finished even after a failure, so no
    // launched work is still running when a test reads planes or changes the frame.
    OxaResult Process(OxaPropertyStorage* context, OxaFrame* frame) {
        const OxaResult result = harness->filter.Process(context, frame, frame);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return result;
    }
    // Processes frame into a new frame context (kept until the test ends):
    // the pyramid published there, null when none.
    OxaPyramidStorage* Published(OxaFrame* frame) {
        // A new context per frame keeps each earlier pyramid published while later ones are built.
        // The contexts are held by pointer, so growing the vector does not move them, and the
        // returned raw pointer stays good as long as its context keeps the property.
        contexts.push_back(std::make_unique<OxaPropertyStorageImpl>());
        EXPECT_EQ(Process(contexts.back().get(), frame), OxaResult::Ok);
        return GetPyramidStorageProperty(contexts.back().get(), kKey);
    }
    // Each level's packed bytes.
    static std::vector<Bytes> LevelBytes(OxaPyramidStorage* pyramid) {
        std::vector<Bytes> levels;
        for (oxa_uint32 k = 0; k < pyramid->GetLevelsCount(); ++k)
            levels.push_back(ReadPlane(QueryImageInterface(pyramid->Get(k))));
        return levels;
    }
    // The generator's sequence is fixed by the seed, so a failing picture comes back on the next
    // run. The cast keeps the low eight bits of each number.
    static Bytes Noise(int size, unsigned seed) {
        std::mt19937 random(seed);
        Bytes bytes(size);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        return bytes;
    }
    OxaDeviceImpl* device = nullptr;
    std::unique_ptr<FilterHarness<PyramidScalerVIFilter>> harness;
    // For tests that need no history: each frame processed into it replaces the pyramid of the one
    // before.
    OxaPropertyStorageImpl context;
    std::vector<std::unique_ptr<OxaPropertyStorageImpl>> contexts;
};

TEST_F(PyramidFilter, LevelSizes) {
    // Heights halve and round up: 135 gives 68, and 1 stays 1. Widths halve, round up, then go up
    // to a multiple of 4: 66 gives 33 and so 36, which gives 18 and so 20. That is why the 64 wide
    // picture stops shrinking at 4 while its height goes on to 1.
    const struct {
        int width, height;
        oxa_uint32 levels;
        std::vector<int> widths, heights;
    } cases[] = {
        {64, 64, 10, {64, 32, 16, 8, 4, 4, 4, 4, 4, 4}, {64, 32, 16, 8, 4, 2, 1, 1, 1, 1}},
        {1920, 1080, 5, {1920, 960, 480, 240, 120}, {1080, 540, 270, 135, 68}},
        {66, 7, 3, {66, 36, 20}, {7, 4, 2}},
    };
    for (const auto& c : cases) {
        Set(L"PyramidScaleLevels", OxaVariant(c.levels));
        auto frame = Frame(c.width, c.height, Bytes(static_cast<size_t>(c.width) * c.height, 9));
        OxaPyramidStorage* pyramid = Published(frame.get());
        ASSERT_NE(pyramid, nullptr);
        ASSERT_EQ(pyramid->GetLevelsCount(), c.levels);
        EXPECT_EQ(pyramid->Get(0), frame->GetPlane(OxaPlaneId::PlaneY)) << "a pooled plane is level 0 itself";
        for (oxa_uint32 k = 0; k < c.levels; ++k) {
            OxaImage* level = QueryImageInterface(pyramid->Get(k));
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->GetWidth(), c.widths[k]) << c.width << "x" << c.height << " level " << k;
            EXPECT_EQ(level->GetHeight(), c.heights[k]) << c.width << "x" << c.height << " level " << k;
            EXPECT_EQ(level->GetChannelOrder(), OxaChannelOrder::R);
            EXPECT_EQ(level->GetChannelType(), OxaChannelType::UnsignedInt8);
        }
    }
}

// The taps sum to 1 and the edges repeat: every level keeps the value, also
// those where a left-to-right sum falls just short of it.
TEST_F(PyramidFilter, UniformPicturesGiveUniformLevels) {
    // Ten levels is the largest count allowed, so a small loss per level would have the longest
    // chain in which to show.
    Set(L"PyramidScaleLevels", OxaVariant(oxa_uint32{10}));
    for (const int value : {77, 64, 128, 0, 255}) {
        auto frame = Frame(64, 64, Bytes(64 * 64, static_cast<std::uint8_t>(value)));
        ASSERT_EQ(Process(&context, frame.get()), OxaResult::Ok);
        const std::vector<Bytes> levels = LevelBytes(GetPyramidStorageProperty(&context, kKey));
        for (size_t k = 0; k < levels.size(); ++k)
            EXPECT_EQ(levels[k], Bytes(levels[k].size(), static_cast<std::uint8_t>(value)))
                << "value " << value << " level " << k;
    }
}

TEST_F(PyramidFilter, EachLevelIsTheHostRuleOfTheOneBefore) {
    // These sizes exercise the rounding on the way down: widths run 150, 76, 40, 20, 12, 8 and
    // heights 90, 45, 23, 12, 6, 3.
    constexpr int kWidth = 150, kHeight = 90;
    Set(L"PyramidScaleLevels", OxaVariant(oxa_uint32{6}));
    auto frame = Frame(kWidth, kHeight, Noise(kWidth * kHeight, 1));
    const Bytes chroma = PatternFor(frame->GetPlane(OxaPlaneId::PlaneUV), 3);
    WritePlane(frame->GetPlane(OxaPlaneId::PlaneUV), chroma);
    const Bytes luma = ReadPlane(frame->GetPlane(OxaPlaneId::PlaneY));
    OxaPyramidStorage* pyramid = Published(frame.get());
    const std::vector<Bytes> levels = LevelBytes(pyramid);
    ASSERT_EQ(levels.size(), 6u);
    // Each level is computed from the device's own bytes of the level before, not from a chain of
    // host results, so a mismatch names the level where it arises.
    for (size_t k = 1; k < levels.size(); ++k) {
        OxaImage* finer = QueryImageInterface(pyramid->Get(k - 1));
        EXPECT_EQ(levels[k], PyramidLevelReference(levels[k - 1], finer->GetWidth(), finer->GetHeight(), 1))
            << "level " << k;
    }
    // The frame was also passed as the output, so this shows that building the pyramid writes to
    // neither of its planes.
    EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneY)), luma);
    EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneUV)), chroma);
}

// With the unit selecting no implementation, anything that would launch a
// kernel fails: one level, and "Repeat" of a pyramid, launch none.
TEST_F(PyramidFilter, OneLevelAndRepeatRunNoKernel) {
    auto first = Frame(64, 32, Noise(64 * 32, 2));
    auto second = Frame(64, 32, Noise(64 * 32, 3));
    // The value 1 selects "Repeat", which hands out the last pyramid again where one exists.
    Set(L"FilterExecutionFlag", OxaVariant(oxa_int32{1}));
    // The counted pointer keeps this pyramid alive to the end of the test. A later pyramid
    // therefore cannot get the same address, which makes the pointer comparisons below meaningful.
    OxaInterfacePtr<OxaPyramidStorage> built = Published(first.get());  // Repeat with none yet builds
    ASSERT_FALSE(built.IsNull());
    EXPECT_EQ(built->GetLevelsCount(), 5u);
    const std::vector<Bytes> levels = LevelBytes(built.Get());
    EXPECT_EQ(levels[1], PyramidLevelReference(levels[0], 64, 32, 1));

    // From here a kernel launch would fail. The second frame has other pixels, so getting the
    // first pyramid back with its old bytes proves that nothing was rebuilt.
    Set(L"PyramidScalerKernel", OxaVariant(oxa_int32{1}));
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(Published(second.get()), built.Get());
    }
    EXPECT_EQ(LevelBytes(built.Get()), levels);

    // Repeat is off again but the unit still has no implementation. A new pyramid can succeed only
    // because its single level is the input plane.
    Set(L"FilterExecutionFlag", OxaVariant(oxa_int32{0}));
    Set(L"PyramidScaleLevels", OxaVariant(oxa_uint32{1}));
    OxaPyramidStorage* pyramid = Published(second.get());
    ASSERT_NE(pyramid, nullptr);
    EXPECT_NE(pyramid, built.Get());
    ASSERT_EQ(pyramid->GetLevelsCount(), 1u);
    EXPECT_EQ(pyramid->Get(0), second->GetPlane(OxaPlaneId::PlaneY));
}

// A reader's pyramid keeps its pixels after the next build: on a pooled frame
// the next frame's plane is another image, and a surface's plane, which the
// next frame overwrites, is level 0 only as a pooled copy.
TEST_F(PyramidFilter, AnOlderPyramidStaysAsItWas) {
    constexpr int kWidth = 96, kHeight = 40;
    for (const bool surface : {false, true}) {
        // The overload without a device makes the surface frame; Frame makes the pooled one.
        auto first = surface ? NewNv12Frame(kWidth, kHeight) : Frame(kWidth, kHeight, Bytes(kWidth * kHeight));
        WritePlane(first->GetPlane(OxaPlaneId::PlaneY), Noise(kWidth * kHeight, 4));
        OxaInterfacePtr<OxaPyramidStorage> older = Published(first.get());
        ASSERT_FALSE(older.IsNull());
        // True for a pooled frame, whose plane is shared as level 0, and false for a surface,
        // where level 0 must be a copy.
        EXPECT_EQ(older->Get(0) == first->GetPlane(OxaPlaneId::PlaneY), !surface);
        const std::vector<Bytes> levels = LevelBytes(older.Get());
        EXPECT_EQ(levels[0], ReadPlane(first->GetPlane(OxaPlaneId::PlaneY)));

        // Made while the first frame is still alive, so its plane is a different image. The
        // surface case instead writes the new picture over the plane the older pyramid was built
        // from.
        auto pooledNext = Frame(kWidth, kHeight, Bytes(kWidth * kHeight));
        OxaFrameImpl* next = surface ? first.get() : pooledNext.get();
        WritePlane(next->GetPlane(OxaPlaneId::PlaneY), Noise(kWidth * kHeight, 5));
        OxaPyramidStorage* newer = Published(next);
        ASSERT_NE(newer, nullptr);
        EXPECT_NE(newer, older.Get());
        // The older pyramid is still held, so none of its images may be reused for the new one at
        // the same level.
        for (oxa_uint32 k = 0; k < newer->GetLevelsCount(); ++k) EXPECT_NE(newer->Get(k), older->Get(k)) << k;
        EXPECT_EQ(LevelBytes(older.Get()), levels) << (surface ? "surface" : "pooled") << " frame";
        // Confirms that the second picture really gave other levels; otherwise the unchanged bytes
        // above would prove nothing.
        EXPECT_NE(LevelBytes(newer), levels);
    }
}

TEST_F(PyramidFilter, AFailedBuildPublishesNothingAndIsNotRepeated) {
    auto frame = Frame(64, 64, Noise(64 * 64, 6));
    // Held so that the filter has a finished pyramid behind it when the next build fails, and so
    // that its address stays taken.
    OxaInterfacePtr<OxaPyramidStorage> good = Published(frame.get());

    Set(L"PyramidScalerKernel", OxaVariant(oxa_int32{1}));
    // A context of its own, empty at the start, so finding the key there could only mean that the
    // failed build published something.
    OxaPropertyStorageImpl failed;
    TraceCapture traces;
    EXPECT_EQ(Process(&failed, frame.get()), OxaResult::Fail);
    EXPECT_TRUE(traces.Has(L"(err == OxaResult::Ok) failed\n"));
    EXPECT_FALSE(failed.HasProperty(kKey));

    Set(L"PyramidScalerKernel", OxaVariant(oxa_int32{0}));
    // Repeat is switched on right after the failure. The filter must neither offer the failed
    // build nor go back to the earlier pyramid, so it builds anew: another object with equal
    // bytes, as the frame is the same.
    Set(L"FilterExecutionFlag", OxaVariant(oxa_int32{1}));
    OxaPyramidStorage* rebuilt = Published(frame.get());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, good.Get());
    EXPECT_EQ(LevelBytes(rebuilt), LevelBytes(good.Get()));
}

TEST_F(PyramidFilter, RefusalsAndTheLevelCountsType) {
    TraceCapture traces;
    auto frame = Frame(64, 64, Bytes(64 * 64, 1));
    // Called on the filter directly, because the fixture's helper passes one frame for both
    // arguments and cannot make just one of them null.
    EXPECT_EQ(harness->filter.Process(&context, nullptr, frame.get()), OxaResult::InvalidArgument);
    EXPECT_EQ(harness->filter.Process(&context, frame.get(), nullptr), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pFrameIn != 0 && pFrameOut != 0) failed\n"));
    EXPECT_EQ(harness->filter.Process(nullptr, frame.get(), frame.get()), OxaResult::InvalidArgument);
    // A frame with a format and size but no planes passes the pointer checks and is refused only
    // when its luma plane is looked up.
    OxaFrameImpl empty(OxaFrameFormat::NV12, OxaFrameType::Progressive, 64, 64);
    traces.Clear();
    EXPECT_EQ(Process(&context, &empty), OxaResult::Fail);
    EXPECT_TRUE(traces.Has(L"(pInputPlane != 0) failed\n"));
    // None of the refused calls above may leave a pyramid in the shared context.
    EXPECT_FALSE(context.HasProperty(kKey));

    EXPECT_EQ(harness->storage.SetPropertyVariant(L"PyramidScaleLevels", OxaVariant(oxa_int32{3})),
              OxaResult::InvalidType);
    // The nearest values outside 1 to 10. The storage accepts them, so the filter checks the range
    // itself: it traces the condition, uses 5 levels and still succeeds.
    for (const oxa_uint32 outside : {0u, 11u}) {
        Set(L"PyramidScaleLevels", OxaVariant(outside));
        // Cleared on each pass, so that the trace from 0 cannot satisfy the check for 11.
        traces.Clear();
        ASSERT_EQ(Process(&context, frame.get()), OxaResult::Ok);
        EXPECT_TRUE(traces.Has(L"(levels >= 1 && levels <= 10) failed\n"));
        EXPECT_EQ(GetPyramidStorageProperty(&context, kKey)->GetLevelsCount(), 5u) << outside;
    }

    EXPECT_EQ(harness->filter.NegotiateInput(nullptr), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pInMeta != 0) failed\n"));
    // Only the size is given. The call has to fill in format, type and planes, while 720 by 480
    // must arrive unchanged in the output description.
    OxaFrameMeta in{};
    in.width = 720;
    in.height = 480;
    ASSERT_EQ(harness->filter.NegotiateInput(&in), OxaResult::Ok);
    EXPECT_EQ(in.format, OxaFrameFormat::NV12);
    EXPECT_EQ(in.type, OxaFrameType::Progressive);
    EXPECT_EQ(in.planes, OxaPlaneBit(OxaPlaneId::PlaneY));
    OxaFrameOutputMeta out{};
    // All three sets start with luma, so finding None afterwards shows that the filter cleared
    // them.
    out.planes = out.inPlace = out.attachable = OxaPlaneBit(OxaPlaneId::PlaneY);
    EXPECT_EQ(harness->filter.NegotiateOutput(&in, nullptr), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pInMeta != 0 && pOutMeta != 0) failed\n"));
    ASSERT_EQ(harness->filter.NegotiateOutput(&in, &out), OxaResult::Ok);
    EXPECT_EQ(out.format, in.format);
    EXPECT_EQ(out.type, in.type);
    EXPECT_EQ(out.width, 720);
    EXPECT_EQ(out.height, 480);
    EXPECT_EQ(out.planes, OxaPlanesSet::None);
    EXPECT_EQ(out.inPlace, OxaPlanesSet::None);
    EXPECT_EQ(out.attachable, OxaPlanesSet::None);
}

TEST_F(PyramidFilter, ResetReleasesThePyramid) {
    auto frame = Frame(64, 64, Noise(64 * 64, 7));
    OxaInterfacePtr<OxaPyramidStorage> before = Published(frame.get());
    // Acquire returns the count after adding its own reference, so it serves as a probe and is
    // paired with Release at once to leave the count as it was.
    EXPECT_EQ(before->Acquire(), 4u) << "the test, the context, the filter, this call";
    before->Release();
    EXPECT_EQ(harness->filter.Reset(), OxaResult::Ok);
    // One less than before: the filter let go of its reference, while the context and the test
    // keep theirs, so the pyramid outlives the reset.
    EXPECT_EQ(before->Acquire(), 3u);
    before->Release();
    Set(L"FilterExecutionFlag", OxaVariant(oxa_int32{1}));
    EXPECT_NE(Published(frame.get()), before.Get()) << "after Reset, Repeat builds";
}

// The feature's declarations, in order, with the filter's own texts.
TEST(PyramidScalerFeature, DeclaresItsPropertiesAndUnit) {
    // Creating a feature and reading its declarations needs no device, so this test also runs
    // where the fixture's tests are skipped.
    OxaProcessorImpl processor{nullptr};
    OxaInterfacePtr<OxaFeature> feature;
    ASSERT_EQ(processor.CreateFeature("PyramidScaler", &feature), OxaResult::Ok);
    ASSERT_NE(QueryFeatureFilterInterface(feature), nullptr);
    ASSERT_EQ(feature->GetPropertyInfoCount(), 3u);
    const OxaPropertyInfo* levels = feature->GetPropertyInfoAt(0);
    EXPECT_STREQ(levels->name, L"PyramidScaleLevels");
    EXPECT_STREQ(levels->description, L"Pyramid Levels");
    EXPECT_EQ(levels->type, OxaVariantType::UInt32);
    EXPECT_EQ(levels->defaultValue, OxaVariant(oxa_uint32{5}));
    EXPECT_EQ(levels->minValue, OxaVariant(oxa_uint32{1}));
    EXPECT_EQ(levels->maxValue, OxaVariant(oxa_uint32{10}));
    EXPECT_EQ(levels->runtime, 1u);
    // The level count is described by its range alone, without a list of named values.
    EXPECT_EQ(levels->enumList, nullptr);
    ExpectExecutionFlag(feature->GetPropertyInfoAt(1), L"Filter execution flag");
    const OxaPropertyInfo* unit = feature->GetPropertyInfoAt(2);
    EXPECT_STREQ(unit->name, L"PyramidScalerKernel");
    ASSERT_NE(unit->enumList, nullptr);
    EXPECT_STREQ(unit->enumList[0].name, L"CL");
    // An entry with a null name ends the list, so "CL" is the only choice declared.
    EXPECT_EQ(unit->enumList[1].name, nullptr);
    OxaVariant value;
    // Nothing has been set on this feature, so the value read is the declared default.
    ASSERT_EQ(feature->GetPropertyVariant(L"PyramidScaleLevels", &value), OxaResult::Ok);
    EXPECT_EQ(value, OxaVariant(oxa_uint32{5}));
}

}  // namespace
