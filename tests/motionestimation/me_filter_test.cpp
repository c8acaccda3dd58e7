// The motion-estimation filter behind the pyramid scaler on device frames:
// moving content gives its vectors in both directions, sub-pixel and large
// pans, "Repeat" frames, search counts, the profile logic and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "features/motionestimation/me_kernels.h"
#include "features/motionestimation/motion_estimation_filter.h"
#include "features/pyramidscaler/pyramid_scaler_filter.h"
#include "motionestimation/me_test_support.h"
#include "oxa/frame_output_meta.h"
#include "oxa/interface_helpers.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/filter_harness.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace me_test;
using testing_support::FilterHarness;

namespace {

// A device that counts its launches per kernel id.
class CountingDevice : public OxaDeviceImpl {
public:
    using OxaDeviceImpl::OxaDeviceImpl;
    // Counts before forwarding, so a launch that fails is counted as well.
    OxaResult ExecuteKernel(oxa_uint64 id, oxa_uint32 dims, const qor_size* offset, const qor_size* global,
                            const qor_size* local) override {
        ++launches[id];
        return OxaDeviceImpl::ExecuteKernel(id, dims, offset, global, local);
    }
    // Looking up an absent id with operator[] adds a zero entry, which matters when two copies of
    // the whole map are compared.
    std::map<oxa_uint64, int> launches;
};

// Built on the first call and kept for the whole process, so launch counts run on from test to
// test and have to be compared as differences. A failed start is kept too: the null result stays
// and every fixture test skips.
CountingDevice* Device() {
    static std::unique_ptr<CountingDevice> device = [] {
        qor::QORContextEx* context = testing_support::SharedContext();
        if (!context) return std::unique_ptr<CountingDevice>();
        auto made = std::make_unique<CountingDevice>(context);
        if (made->Init(qor::QOR_MEMORY_OPENCL, nullptr, nullptr) != OxaResult::Ok) return std::unique_ptr<CountingDevice>();
        return made;
    }();
    return device.get();
}

// Value noise: random levels on a grid of cell pixels, interpolated, plus a little pixel noise.
Luma Texture(int width, int height, int cell, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> level(20, 235), noise(-5, 5);
    // One extra grid point serves as the right or lower neighbour and one covers the partial cell.
    // Width 320 with cell 6 gives 53 + 2 = 55 points; pixel 319 lies in cell 53 and reads points
    // 53 and 54.
    const int gw = width / cell + 2, gh = height / cell + 2;
    std::vector<int> grid(static_cast<std::size_t>(gw) * gh);
    for (int& g : grid) g = level(rng);
    Luma l = FlatLuma(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Bilinear weights: with cell 6, pixel 9 is in cell 1 at fx = 3 / 6 = 0.5, halfway
            // between points 1 and 2.
            const int gx = x / cell, gy = y / cell;
            const float fx = static_cast<float>(x % cell) / cell, fy = static_cast<float>(y % cell) / cell;
            const auto g = [&](int i, int j) { return static_cast<float>(grid[(gy + j) * gw + gx + i]); };
            const float v = (1 - fy) * ((1 - fx) * g(0, 0) + fx * g(1, 0)) + fy * ((1 - fx) * g(0, 1) + fx * g(1, 1));
            // The noise is part of the picture, so it moves with the content when windows are cut
            // from it.
            l.At(x, y) = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v) + noise(rng), 0, 255));
        }
    return l;
}

// 2 x 2 means of the hi-res picture's window at (x0, y0): half-pixel steps of x0 move the content by quarter pixels.
Luma Halved(const Luma& hires, int x0, int y0, int width, int height) {
    Luma l = FlatLuma(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The source must reach x0 + 2 * width by y0 + 2 * height, as no bound is checked. One
            // step of x0 is half a pixel of the result.
            const auto p = [&](int i, int j) { return hires.pixels[(y0 + 2 * y + j) * hires.width + x0 + 2 * x + i]; };
            // Adding 2 before the division rounds to nearest: a sum of 6 gives 2, not 1.
            l.At(x, y) = static_cast<std::uint8_t>((p(0, 0) + p(1, 0) + p(0, 1) + p(1, 1) + 2) / 4);
        }
    return l;
}

// Drives the scaler and then the estimation filter as a chain: the scaler leaves its luma pyramid
// in the frame context, and the filter reads it there and publishes its vector pyramids in the
// same context. Results are looked up in the context of the last Run.
class MEFilter : public ::testing::Test {
protected:
    void SetUp() override {
        device = Device();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        scaler = std::make_unique<FilterHarness<PyramidScalerVIFilter>>(device, "PyramidScaler");
        me = std::make_unique<FilterHarness<MotionEstimationVIFilter>>(device, "MotionEstimationVI");
    }
    void Set(const wchar_t* name, const OxaVariant& value) {
        // A fatal assertion leaves just this helper, so the test goes on after a failed Set, with
        // the failure recorded.
        ASSERT_EQ(me->storage.SetPropertyVariant(name, value), OxaResult::Ok) << name;
    }
    oxa_int32 Int(const wchar_t* name) {
        // Stays -1 when the property cannot be read, a value none of the tests expects.
        oxa_int32 v = -1;
        EXPECT_EQ(me->storage.GetProperty(name, &v), OxaResult::Ok) << name;
        return v;
    }
    // One frame through the scaler (unless repeating) and the filter, in a new frame context.
    OxaResult Run(const Luma& luma, bool scale = true) {
        frames.push_back(testing_support::NewNv12Frame(device, OxaFrameType::Progressive, luma.width, luma.height));
        testing_support::WritePlane(frames.back()->GetPlane(OxaPlaneId::PlaneY), luma.pixels);
        contexts.push_back(std::make_unique<OxaPropertyStorageImpl>());
        OxaFrame* frame = frames.back().get();
        // Without the scaler the new context holds no luma pyramid. The repeat tests use this to
        // show that none is needed, the refusal test to provoke the error.
        if (scale) {
            EXPECT_EQ(scaler->filter.Process(contexts.back().get(), frame, frame), OxaResult::Ok);
        }
        // The result goes back to the caller unasserted because some tests expect a failure; the
        // queue is drained either way before the fields are read.
        const OxaResult result = me->filter.Process(contexts.back().get(), frame, frame);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return result;
    }
    // Needs an earlier Run, as contexts.back() on an empty list is undefined. Null means that
    // nothing is published under the key.
    OxaPyramidStorage* Published(const wchar_t* key) { return GetPyramidStorageProperty(contexts.back().get(), key); }
    // Level 0 of the published pyramid of key in the last frame context.
    std::vector<MEVector> Finest(const wchar_t* key) {
        OxaPyramidStorage* pyramid = Published(key);
        if (!pyramid) return {};
        VectorsME2* field = OxaQueryInterface<VectorsME2>(pyramid->Get(0));
        // A missing pyramid or interface gives an empty vector, which fails both the comparisons
        // with a zero field and the size check in Share.
        return field ? ReadVectors(field->GetVectorsImage()) : std::vector<MEVector>{};
    }
    // Share of the level-0 blocks (bx, by) with margin <= bx < fieldW - right and
    // margin <= by < fieldH - margin whose vector passes.
    double Share(const wchar_t* key, int fieldW, int fieldH, int margin, int right,
                 const std::function<bool(const MEVector&)>& pass) {
        const std::vector<MEVector> v = Finest(key);
        // A field of the wrong size scores 0 and so fails the caller's threshold instead of being
        // indexed out of range.
        if (v.size() != static_cast<std::size_t>(fieldW) * fieldH) return 0;
        int hits = 0, all = 0;
        // The border blocks are left out because their content may come from outside the previous
        // picture. A 32 x 20 field with margins of 2 leaves 28 * 16 = 448 blocks, so a share of
        // 0.95 needs 426 hits. The margins must leave at least one block, as the count is the
        // divisor.
        for (int by = margin; by < fieldH - margin; ++by)
            for (int bx = margin; bx < fieldW - right; ++bx, ++all) hits += pass(v[by * fieldW + bx]);
        return static_cast<double>(hits) / all;
    }
    // A running total for the process; callers take it before and after a Run and use the
    // difference.
    int Launches(OxaKernelDesc& kernel) { return device->launches[OxaKernelIdOf(kernel)]; }

    CountingDevice* device = nullptr;
    std::unique_ptr<FilterHarness<PyramidScalerVIFilter>> scaler;
    std::unique_ptr<FilterHarness<MotionEstimationVIFilter>> me;
    // Frames and contexts are kept until the test ends, so objects published for earlier frames
    // can still be compared. Members are destroyed in reverse order, which lets these go before
    // the filters.
    std::vector<std::unique_ptr<OxaFrameImpl>> frames;
    std::vector<std::unique_ptr<OxaPropertyStorageImpl>> contexts;
};

const wchar_t kFwd[] = L"ME2_VectorsPyramid_FWD";
const wchar_t kBwd[] = L"ME2_VectorsPyramid_BWD";
// The finest field has 8 x 8 blocks: 256 / 8 = 32 and 160 / 8 = 20.
constexpr int kW = 256, kH = 160, kFieldW = 32, kFieldH = 20;

TEST_F(MEFilter, ContentMovingByThreeAndMinusTwoGivesItsVectorsBothWays) {
    // The 64 spare pixels hold every window: by frame 9 its origin has gone from (40, 10) to (13,
    // 28), and 28 + 160 = 188 is within 224 rows.
    const Luma big = Texture(kW + 64, kH + 64, 6, 1);
    for (int n = 0; n < 10; ++n) {
        // The window steps 3 left and 2 down, so the content moves 3 right and 2 up. A block's
        // content was 3 to the left and 2 lower in the previous frame, which in half-pels is the
        // forward vector (-6, 4).
        ASSERT_EQ(Run(Window(big, 40 - 3 * n, 10 + 2 * n, kW, kH)), OxaResult::Ok) << n;
        // The first frame has no predecessor and publishes a zero field rather than none.
        if (n == 0) {
            EXPECT_EQ(Finest(kFwd), std::vector<MEVector>(kFieldW * kFieldH, MEVector{0, 0}));
            continue;
        }
        // Frames 1 to 4 have to succeed, but their vectors are not judged.
        if (n < 5) continue;
        const double forward = Share(kFwd, kFieldW, kFieldH, 2, 2, [](const MEVector& v) { return v.x == -6 && v.y == 4; });
        const double backward = Share(kBwd, kFieldW, kFieldH, 2, 2, [](const MEVector& v) { return v.x == 6 && v.y == -4; });
        EXPECT_GE(forward, 0.95) << "frame " << n;
        EXPECT_GE(backward, 0.95) << "frame " << n;
    }
}

TEST_F(MEFilter, CPUSearchGivesTheSameFieldsAsTheKernel) {
    // A second filter on the same device, so its launches enter the same counters; its own harness
    // keeps its history apart from the fixture's filter.
    FilterHarness<MotionEstimationVIFilter> cpu(device, "MotionEstimationVI");
    ASSERT_EQ(cpu.storage.SetPropertyVariant(L"MEVectorsSearchAdvKernel", OxaVariant(oxa_int32{1})), OxaResult::Ok);
    const Luma big = Texture(kW + 64, kH + 64, 5, 7);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-4, 4);
    for (int n = 0; n < 8; ++n) {
        // The n % 2 term makes the horizontal steps alternate between 2 and 4 pixels, so the
        // motion differs from frame to frame.
        Luma luma = Window(big, 40 - 3 * n + n % 2, 10 + 2 * n, kW, kH);
        // Fresh noise in every frame keeps matches from being exact, so the two searches must also
        // agree where the costs are close.
        for (std::uint8_t& p : luma.pixels) p = static_cast<std::uint8_t>(std::clamp(p + noise(rng), 0, 255));
        ASSERT_EQ(Run(luma), OxaResult::Ok);
        OxaPropertyStorageImpl context;
        // Hands over the pyramid already scaled for the fixture's filter: both searches see the
        // same luma, and the scaler runs once per frame.
        context.SetProperty(L"PyramidScalerData", static_cast<OxaInterface*>(Published(L"PyramidScalerData")));
        OxaFrame* frame = frames.back().get();
        const int searches = Launches(kernels::FullSearch16x16AdvWithHistory);
        ASSERT_EQ(cpu.filter.Process(&context, frame, frame), OxaResult::Ok);
        // An unchanged count shows that the second filter really searched on the CPU; otherwise
        // the kernel would be compared with itself.
        EXPECT_EQ(Launches(kernels::FullSearch16x16AdvWithHistory), searches);
        for (const wchar_t* key : {kFwd, kBwd}) {
            OxaPyramidStorage* a = Published(key);
            OxaPyramidStorage* b = GetPyramidStorageProperty(&context, key);
            // Fatal, since the loop below dereferences both pyramids and indexes them by the same
            // level.
            ASSERT_TRUE(a && b && a->GetLevelsCount() == b->GetLevelsCount());
            for (oxa_uint32 level = 0; level < a->GetLevelsCount(); ++level) {
                VectorsME2* fa = OxaQueryInterface<VectorsME2>(a->Get(level));
                VectorsME2* fb = OxaQueryInterface<VectorsME2>(b->Get(level));
                EXPECT_EQ(ReadVectors(fa->GetVectorsImage()), ReadVectors(fb->GetVectorsImage())) << n << " " << level;
                EXPECT_EQ(ReadCompanions(fa->GetAddInfoImage()), ReadCompanions(fb->GetAddInfoImage()))
                    << n << " " << level;
            }
        }
    }
}

TEST_F(MEFilter, HalfPixelPanGivesAnOddHalfPelVector) {
    // Twice the picture size plus room for the pan: the last window starts at column 2 + 7 = 9 and
    // ends at 9 + 512 = 521 of 576. The cell of 12 becomes 6 after halving, as in the other pans.
    const Luma hires = Texture(2 * kW + 64, 2 * kH + 8, 12, 2);
    for (int n = 0; n < 8; ++n) {
        ASSERT_EQ(Run(Halved(hires, 2 + n, 2, kW, kH)), OxaResult::Ok);
        if (n < 5) continue;
        // The content moves half a pixel left per frame: forward +1 half-pel.
        EXPECT_GE(Share(kFwd, kFieldW, kFieldH, 2, 2, [](const MEVector& v) { return v.x == 1 && v.y == 0; }), 0.9)
            << "frame " << n;
    }
}

TEST_F(MEFilter, PanOfThirtySevenPixelsIsFoundThroughThePyramid) {
    // The last window starts at 37 * 7 = 259 and ends at 515 of 552 columns. The pan uncovers 37
    // new pixels on the right, which touch 5 blocks of 8; with the usual margin of 2 that makes
    // the 7 columns left out below. 37 pixels are 74 half-pels.
    const Luma big = Texture(kW + 37 * 8, kH, 6, 3);
    for (int n = 0; n < 8; ++n) {
        ASSERT_EQ(Run(Window(big, 37 * n, 0, kW, kH)), OxaResult::Ok);
        if (n < 5) continue;
        // Blocks whose content was in the previous frame: not the right 37 pixels.
        EXPECT_GE(Share(kFwd, kFieldW, kFieldH, 2, 7, [](const MEVector& v) { return v.x == 74 && v.y == 0; }), 0.95)
            << "frame " << n;
    }
}

TEST_F(MEFilter, RepeatFramesPublishTheSameObjectsAndLaunchNothingUntilAReset) {
    const Luma big = Texture(kW + 16, kH + 16, 6, 4);
    for (int n = 0; n < 3; ++n) ASSERT_EQ(Run(Window(big, n, n, kW, kH)), OxaResult::Ok);
    OxaPyramidStorage* forward = Published(kFwd);
    OxaPyramidStorage* backward = Published(kBwd);
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(backward, nullptr);
    // A copy of the whole map, so a launch of any kernel is noticed. Launches must not be called
    // before the comparison, since its lookup could add an entry and make the maps differ.
    const std::map<oxa_uint64, int> before = device->launches;
    Set(L"FilterExecutionFlag", OxaVariant(oxa_int32{1}));
    // The scaler is left out because its own launches would change the counts. The picture is a
    // new one, yet the published objects must be the old ones.
    for (int n = 0; n < 2; ++n) {
        ASSERT_EQ(Run(Window(big, 7, 7, kW, kH), false), OxaResult::Ok);
        // Compares addresses: the same pyramid is published again, not an equal copy.
        EXPECT_EQ(Published(kFwd), forward);
        EXPECT_EQ(Published(kBwd), backward);
    }
    EXPECT_EQ(device->launches, before);

    // After a reset nothing is left to repeat: the frame is computed as a first one.
    ASSERT_EQ(me->filter.Reset(), OxaResult::Ok);
    // The flag still asks for a repeat, but this frame is computed, so it needs the scaler again.
    ASSERT_EQ(Run(Window(big, 8, 8, kW, kH)), OxaResult::Ok);
    ASSERT_NE(Published(kFwd), nullptr);
    EXPECT_NE(Published(kFwd), forward);
    EXPECT_EQ(Finest(kFwd), std::vector<MEVector>(kFieldW * kFieldH, MEVector{0, 0}));

    // Three frames computed before the reset left the slots alternated: the frames after it
    // still pair with their predecessor and find the pan.
    Set(L"FilterExecutionFlag", OxaVariant(oxa_int32{0}));
    for (int n = 1; n < 7; ++n) ASSERT_EQ(Run(Window(big, 8 + n, 8 + n, kW, kH)), OxaResult::Ok) << n;
    // The window moves one pixel right and down per frame, so the content was one pixel further
    // right and down before: 2 half-pels each way.
    EXPECT_GE(Share(kFwd, kFieldW, kFieldH, 2, 2, [](const MEVector& v) { return v.x == 2 && v.y == 2; }), 0.9);
}

TEST_F(MEFilter, SearchLevelsThreeSearchThreeLevelsPerDirection) {
    const Luma big = Texture(kW + 16, kH + 16, 6, 5);
    for (int n = 0; n < 4; ++n) {
        // Set after the first frame, which applies the High profile.
        if (n == 1) Set(L"SearchLevels", OxaVariant(oxa_int32{3}));
        // Taken afresh for every frame, because the counters also hold the launches of earlier
        // frames and tests.
        const int searches = Launches(kernels::FullSearch16x16AdvWithHistory);
        const int scalings = Launches(kernels::VectorsScale16to8Adv);
        ASSERT_EQ(Run(Window(big, n, 0, kW, kH)), OxaResult::Ok);
        // Three searched levels in two directions make 6 searches; the first frame has no
        // reference and launches none.
        EXPECT_EQ(Launches(kernels::FullSearch16x16AdvWithHistory) - searches, n == 0 ? 0 : 6) << n;
        // Every level scales into the next finer field, down to the 8 x 8 one.
        EXPECT_EQ(Launches(kernels::VectorsScale16to8Adv) - scalings, n == 0 ? 0 : 10) << n;
    }
    // Changing SearchLevels by hand has moved the profile to 3, Manual.
    EXPECT_EQ(Int(L"MEProfileType"), 3);
}

TEST_F(MEFilter, ProfilesFollowTheirRules) {
    // Low below 720 pixels: four pyramid and four search levels, still Low.
    Set(L"MEProfileType", OxaVariant(oxa_int32{0}));
    // Flat pictures will do, since the test reads the settings and level counts and not the
    // vectors.
    for (int n = 0; n < 2; ++n) ASSERT_EQ(Run(FlatLuma(704, 64, 50)), OxaResult::Ok);
    EXPECT_EQ(Int(L"MEProfileType"), 0);
    EXPECT_EQ(Int(L"PyramidScaleLevels"), 4);
    EXPECT_EQ(Int(L"SearchLevels"), 4);
    EXPECT_EQ(Int(L"HalfPelSearchType"), 3);
    // Four pyramid levels plus the 8 x 8 field that the final resize adds.
    EXPECT_EQ(Published(kFwd)->GetLevelsCount(), 5u);

    // From a reset, Low at 1280 pixels: five pyramid levels, four searched.
    ASSERT_EQ(me->filter.Reset(), OxaResult::Ok);
    // The height is 64 as before, so the width is what brings the fifth pyramid level.
    ASSERT_EQ(Run(FlatLuma(1280, 64, 50)), OxaResult::Ok);
    EXPECT_EQ(Int(L"MEProfileType"), 0);
    EXPECT_EQ(Int(L"PyramidScaleLevels"), 5);
    EXPECT_EQ(Int(L"SearchLevels"), 4);

    // Set without a reset: a preset chosen between frames takes effect on the next one.
    Set(L"MEProfileType", OxaVariant(oxa_int32{2}));
    ASSERT_EQ(Run(FlatLuma(1280, 64, 50)), OxaResult::Ok);
    EXPECT_EQ(Int(L"MEProfileType"), 2);
    EXPECT_EQ(Int(L"SearchLevels"), 5);
    EXPECT_EQ(Int(L"HalfPelSearchType"), 0);

    // A changed value switches to Manual and stays; the next preset restores it.
    Set(L"MakeFinalResize", OxaVariant(false));
    ASSERT_EQ(Run(FlatLuma(1280, 64, 50)), OxaResult::Ok);
    EXPECT_EQ(Int(L"MEProfileType"), 3);
    // Starts as the opposite of the expected value, so a read that stored nothing would fail the
    // check.
    bool resize = true;
    EXPECT_EQ(me->storage.GetProperty(L"MakeFinalResize", &resize), OxaResult::Ok);
    EXPECT_FALSE(resize);
    // Without the final resize level 0 is the 16 x 16 field of the whole picture.
    ASSERT_EQ(Published(kFwd)->GetLevelsCount(), 5u);
    EXPECT_EQ(OxaQueryInterface<VectorsME2>(Published(kFwd)->Get(0))->GetBlockWidth(), 16u);

    Set(L"MEProfileType", OxaVariant(oxa_int32{2}));
    ASSERT_EQ(Run(FlatLuma(1280, 64, 50)), OxaResult::Ok);
    // resize is still false from the read above, so true here has to come from the restored
    // preset.
    EXPECT_EQ(me->storage.GetProperty(L"MakeFinalResize", &resize), OxaResult::Ok);
    EXPECT_TRUE(resize);
    EXPECT_EQ(Int(L"MEProfileType"), 2);
}

TEST_F(MEFilter, OneDirectionIsManualOnHighsHalfPelAndPublishesOnlyItsPyramid) {
    // Direction 1 is the backward field alone, 0 the forward one alone and 2 both.
    Set(L"MotionEstimationDirection", OxaVariant(oxa_int32{1}));
    ASSERT_EQ(Run(FlatLuma(64, 64, 9)), OxaResult::Ok);
    EXPECT_EQ(Int(L"MEProfileType"), 3);
    EXPECT_EQ(Int(L"HalfPelSearchType"), 0);
    EXPECT_EQ(Published(kFwd), nullptr);
    ASSERT_NE(Published(kBwd), nullptr);
    // Five pyramid levels and the 8 x 8 field of the final resize.
    EXPECT_EQ(Published(kBwd)->GetLevelsCount(), 6u);

    // A change of direction reallocates: that frame only publishes zeros.
    const Luma big = Texture(96, 96, 6, 6);
    // Gives the filter a textured predecessor, so the zeros after the change of direction cannot
    // be put down to flat content or a missing frame.
    ASSERT_EQ(Run(Window(big, 0, 0, 64, 64)), OxaResult::Ok);
    const int searches = Launches(kernels::FullSearch16x16AdvWithHistory);
    Set(L"MotionEstimationDirection", OxaVariant(oxa_int32{0}));
    ASSERT_EQ(Run(Window(big, 5, 3, 64, 64)), OxaResult::Ok);
    // No search may run, as the newly allocated direction has nothing to search against yet.
    EXPECT_EQ(Launches(kernels::FullSearch16x16AdvWithHistory), searches);
    // 64 / 8 = 8 blocks a side.
    EXPECT_EQ(Finest(kFwd), std::vector<MEVector>(8 * 8, MEVector{0, 0}));
    EXPECT_EQ(Published(kBwd), nullptr);
}

TEST_F(MEFilter, ADirectionTakenUpWhileRepeatingIsAllocatedOnTheNextComputedFrame) {
    Set(L"MotionEstimationDirection", OxaVariant(oxa_int32{0}));
    const Luma big = Texture(96, 96, 6, 8);
    for (int n = 0; n < 2; ++n) ASSERT_EQ(Run(Window(big, n, 0, 64, 64)), OxaResult::Ok);
    // The order matters: the repeat flag is already on when the second direction is asked for, so
    // the frame in between does not compute anything for it.
    Set(L"FilterExecutionFlag", OxaVariant(oxa_int32{1}));
    Set(L"MotionEstimationDirection", OxaVariant(oxa_int32{2}));
    // The result is left unchecked; the test is about what the next computed frame publishes.
    Run(Window(big, 2, 0, 64, 64), false);
    Set(L"FilterExecutionFlag", OxaVariant(oxa_int32{0}));
    ASSERT_EQ(Run(Window(big, 3, 0, 64, 64)), OxaResult::Ok);
    // Both pyramids must be there, although the backward one had not been allocated when the
    // repeat began.
    EXPECT_NE(Published(kFwd), nullptr);
    EXPECT_NE(Published(kBwd), nullptr);
}

TEST_F(MEFilter, RefusalsAreTraced) {
    // Created before the first refusal so that its trace is caught.
    testing_support::TraceCapture traces;
    OxaPropertyStorageImpl context;
    // The context is valid and empty, so the refusal comes from the null frames.
    EXPECT_EQ(me->filter.Process(&context, nullptr, nullptr), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pFrameIn != 0 && pFrameOut != 0) failed\n"));
    // No luma pyramid in the frame context.
    EXPECT_EQ(Run(FlatLuma(64, 64, 1), false), OxaResult::Fail);
    EXPECT_TRUE(traces.Has(L"(err == OxaResult::Ok && pPyramidStorageOXA != 0) failed\n"));
    // The property itself accepts the value, as Set asserts; the refusal comes when the frame is
    // processed.
    Set(L"SearchRadius", OxaVariant(oxa_int32{2}));
    EXPECT_EQ(Run(FlatLuma(64, 64, 1)), OxaResult::InvalidArgument);

    OxaFrameMeta in{};
    in.format = OxaFrameFormat::NV12;
    OxaFrameOutputMeta outMeta{};
    // The output format differs from the NV12 input, which the negotiation refuses.
    outMeta.format = OxaFrameFormat::BGRA;
    EXPECT_EQ(me->filter.NegotiateOutput(&in, &outMeta), OxaResult::InvalidArgument);
    EXPECT_EQ(me->filter.NegotiateInput(nullptr), OxaResult::InvalidArgument);
}

}  // namespace
