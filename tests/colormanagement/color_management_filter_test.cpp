// The "ColorManagement" filter on the device: each switch alone, every switch
// off, the frame checks; and, over the fake stack, when the vibrance tables are
// rebuilt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "features/colormanagement/color_management_filter.h"
#include "features/colormanagement/color_management_kernels.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/fake_device_fixture.h"
#include "support/filter_harness.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The switches that Configure sets; strength is a percentage for vibrance. Skin-tone correction is
// not among them and is switched on separately by the SkinTone fixture.
struct Setting {
    bool vibrance, whites;
    int strength;
};

// Tightly packed NV12 bytes: uv holds U and V in turn and is half as long as y.
struct Planes {
    Bytes y, uv;
};

// A failed assertion returns from this function alone; the caller carries on with the failure
// recorded.
void Configure(ColorManagementFilter& filter, const Setting& s) {
    ASSERT_EQ(filter.SetProperty(L"ColorVibranceEnable", s.vibrance), OxaResult::Ok);
    ASSERT_EQ(filter.SetProperty(L"BrighterWhitesEnable", s.whites), OxaResult::Ok);
    ASSERT_EQ(filter.SetProperty(L"ColorVibranceStrength", oxa_int32{s.strength}), OxaResult::Ok);
}

class ColorManagement : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        // A skip in SetUp also keeps the test body from running, so the tests can use device
        // without checking it.
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // One 32 x 16 frame through a new filter: luma ramps over 40..230 by
    // column, chroma a grey band, a moderate colour band and a strong one.
    Planes Run(const Setting& s, Planes* in = nullptr) {
        // The last column gets 40 + 31 * 6 = 226, so the ramp does not wrap in a byte.
        constexpr int w = 32, h = 16;
        Planes p{Bytes(w * h), Bytes(w * h / 2)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.y[y * w + x] = static_cast<std::uint8_t>(40 + x * 6);
        // Distances from grey (128, 128) are 0, about 41 and about 127. Rows take the bands in
        // turn, so the eight chroma rows hold three grey, three moderate and two strong ones.
        const std::uint8_t bands[3][2] = {{128, 128}, {118, 168}, {40, 220}};
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) {
                p.uv[(y * w / 2 + x) * 2] = bands[y % 3][0];
                p.uv[(y * w / 2 + x) * 2 + 1] = bands[y % 3][1];
            }
        if (in) *in = p;
        // A new filter for each call, so no table or model carries over from an earlier run.
        FilterHarness<ColorManagementFilter> harness(device, "ColorManagement");
        Configure(harness.filter, s);
        auto src = NewNv12Frame(device, OxaFrameType::Progressive, w, h);
        auto dst = NewNv12Frame(device, OxaFrameType::Progressive, w, h);
        WritePlane(src->GetPlane(OxaPlaneId::PlaneY), p.y);
        WritePlane(src->GetPlane(OxaPlaneId::PlaneUV), p.uv);
        // 0x5A is 90, a value absent from both source planes (the luma ramp steps from 88 to 94).
        // A destination byte that the filter leaves unwritten therefore cannot pass for a copy.
        WritePlane(dst->GetPlane(OxaPlaneId::PlaneY), Bytes(p.y.size(), 0x5A));
        WritePlane(dst->GetPlane(OxaPlaneId::PlaneUV), Bytes(p.uv.size(), 0x5A));
        OxaPropertyStorageImpl context;
        // Expectations, because a GoogleTest assertion cannot be used in a function that returns a
        // value.
        EXPECT_EQ(harness.filter.Process(&context, src.get(), dst.get()), OxaResult::Ok);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return Planes{ReadPlane(dst->GetPlane(OxaPlaneId::PlaneY)), ReadPlane(dst->GetPlane(OxaPlaneId::PlaneUV))};
    }
    OxaDeviceImpl* device = nullptr;
};

TEST_F(ColorManagement, EverySwitchOffCopiesTheSource) {
    Planes in;
    const Planes out = Run({false, false, 50}, &in);
    EXPECT_EQ(out.y, in.y);
    EXPECT_EQ(out.uv, in.uv);
}

// Each effect is run alone on the banded picture, and the bands tell which samples may change. The
// inequality checks on the whole chroma plane are needed as well, since a filter that merely
// copied would satisfy both loops.
TEST_F(ColorManagement, EachSwitchChangesOnlyWhatItShould) {
    Planes in;
    const Planes whites = Run({false, true, 50}, &in);
    EXPECT_EQ(whites.y, in.y);
    EXPECT_NE(whites.uv, in.uv);
    // Near-grey chroma moves towards blue; strong colours stay.
    for (size_t k = 0; k < in.uv.size(); k += 2) {
        // A U of 40 occurs in the strong band alone, so it identifies that band without the row
        // number.
        if (in.uv[k] == 40) {
            ASSERT_EQ(whites.uv[k], in.uv[k]);
            ASSERT_EQ(whites.uv[k + 1], in.uv[k + 1]);
        } else {
            // Towards blue means that U may rise and V may fall; equality is accepted here for
            // single samples.
            ASSERT_GE(whites.uv[k], in.uv[k]);
            ASSERT_LE(whites.uv[k + 1], in.uv[k + 1]);
        }
    }
    const Planes vibrance = Run({true, false, 100}, &in);
    for (size_t k = 0; k < in.uv.size(); k += 2) {
        const bool moderate = in.uv[k] == 118 && in.uv[k + 1] == 168;
        if (!moderate) {
            ASSERT_EQ(vibrance.uv[k], in.uv[k]);
            ASSERT_EQ(vibrance.uv[k + 1], in.uv[k + 1]);
        }
    }
    // The loop has shown the grey and strong bands unchanged, so a difference here must lie in the
    // moderate one.
    EXPECT_NE(vibrance.uv, in.uv);
}

TEST_F(ColorManagement, MissingPlanesAndWorkInPlaceAreRefused) {
    FilterHarness<ColorManagementFilter> harness(device, "ColorManagement");
    auto frame = NewNv12Frame(device, OxaFrameType::Progressive, 16, 8);
    OxaPropertyStorageImpl context;
    // Constructed before the calls whose messages it has to catch.
    TraceCapture traces;
    EXPECT_EQ(harness.filter.Process(&context, nullptr, frame.get()), OxaResult::InvalidPointer);
    EXPECT_EQ(harness.filter.Process(&context, frame.get(), frame.get()), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Contains(L"pSource != pDestination"));
}

// Frames of one luma and chroma pair through one filter with skin-tone correction.
class SkinTone : public ColorManagement {
protected:
    // Chroma uv, or every pair (u, v) when empty.
    Planes Frames(int count, std::uint8_t y, std::uint8_t u, std::uint8_t v, Planes* in, const Bytes& uv = {}) {
        // A uv passed in must hold 64 * 32 / 2 = 1024 bytes to fill the chroma plane.
        constexpr int w = 64, h = 32;
        Planes p{Bytes(w * h, y), uv};
        if (uv.empty()) {
            p.uv.resize(w * h / 2);
            for (size_t k = 0; k < p.uv.size(); k += 2) {
                p.uv[k] = u;
                p.uv[k + 1] = v;
            }
        }
        *in = p;
        FilterHarness<ColorManagementFilter> harness(device, "ColorManagement");
        // Vibrance and brighter whites are off, so a change in chroma comes from skin-tone
        // correction.
        Configure(harness.filter, {false, false, 50});
        EXPECT_EQ(harness.filter.SetProperty(L"SkinToneCorrectionEnable", true), OxaResult::Ok);
        EXPECT_EQ(harness.filter.SetProperty(L"SkinToneCorrectionStrength", oxa_int32{100}), OxaResult::Ok);
        auto src = NewNv12Frame(device, OxaFrameType::Progressive, w, h);
        auto dst = NewNv12Frame(device, OxaFrameType::Progressive, w, h);
        WritePlane(src->GetPlane(OxaPlaneId::PlaneY), p.y);
        WritePlane(src->GetPlane(OxaPlaneId::PlaneUV), p.uv);
        OxaPropertyStorageImpl context;
        // The same source goes through one filter count times, so what it learns from one frame
        // reaches the next. Each pass writes the same destination, and the result is that of the
        // last frame.
        for (int k = 0; k < count; ++k) EXPECT_EQ(harness.filter.Process(&context, src.get(), dst.get()), OxaResult::Ok);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return Planes{ReadPlane(dst->GetPlane(OxaPlaneId::PlaneY)), ReadPlane(dst->GetPlane(OxaPlaneId::PlaneUV))};
    }
};

TEST_F(SkinTone, GreyFramesStayGrey) {
    Planes in;
    // With 200 frames on one filter, a small drift that adds up from frame to frame would show.
    const Planes out = Frames(200, 120, 128, 128, &in);
    EXPECT_EQ(out.y, in.y);
    EXPECT_EQ(out.uv, in.uv);
}

// Skin hues spread like a Gaussian around 116 degrees, radius around 35.
Bytes SpreadSkin(size_t bytes) {
    // The length must be even, as the loop writes a pair at a time. At the mean hue and radius a
    // pair is U = 128 + 35 cos 116 = 113 and V = 128 + 35 sin 116 = 159, rounded.
    Bytes uv(bytes);
    // The fixed seed makes the picture repeatable with a given standard library; the standard
    // fixes the generator's numbers but not how normal_distribution uses them.
    std::mt19937 random(5);
    std::normal_distribution<double> hue(116.0, 4.0), radius(35.0, 5.0);
    for (size_t k = 0; k < bytes; k += 2) {
        const double h = hue(random) * 3.14159265358979 / 180, r = radius(random);
        uv[k] = static_cast<std::uint8_t>(std::lround(128 + r * std::cos(h)));
        uv[k + 1] = static_cast<std::uint8_t>(std::lround(128 + r * std::sin(h)));
    }
    return uv;
}

TEST_F(SkinTone, ASkinColouredPictureIsPulledWithinBounds) {
    Planes in;
    const Bytes uv = SpreadSkin(64 * 32 / 2);
    // The u and v arguments go unused when uv is given.
    const Planes first = Frames(1, 120, 0, 0, &in, uv);
    EXPECT_EQ(first.uv, in.uv);  // the model follows one frame late
    // Frames builds a new filter, so these four frames start again with nothing learned from the
    // call above.
    const Planes out = Frames(4, 120, 0, 0, &in, uv);
    EXPECT_EQ(out.y, in.y);
    int moved = 0;
    for (size_t k = 0; k < uv.size(); k += 2) {
        const double r0 = std::hypot(uv[k] - 128.0, uv[k + 1] - 128.0);
        const double r1 = std::hypot(out.uv[k] - 128.0, out.uv[k + 1] - 128.0);
        const double h0 = std::atan2(uv[k + 1] - 128.0, uv[k] - 128.0) * 180 / 3.14159265358979;
        const double h1 = std::atan2(out.uv[k + 1] - 128.0, out.uv[k] - 128.0) * 180 / 3.14159265358979;
        moved += out.uv[k] != uv[k] || out.uv[k + 1] != uv[k + 1];
        // 10 degrees and 15 percent are the bounds checked; the rest allows for rounding to whole
        // codes, one of which is about 1.6 degrees at radius 35. The hues lie near 116, far from
        // the jump at 180, so their plain difference is enough.
        ASSERT_LE(std::fabs(h1 - h0), 10.0 + 2.5) << k;
        ASSERT_LE(std::fabs(r1 - r0), 0.15 * r0 + 1.5) << k;
    }
    // An eighth of the bytes is a quarter of the pairs: more than 128 of the 512 must have moved,
    // or a filter that did nothing would pass.
    EXPECT_GT(moved, static_cast<int>(uv.size() / 8));
}

OxaKernelDesc* const kRows[] = {&kernels::ColorManagementLutGeneration, &kernels::ColorManagementApplyLUT};

// Runs the filter on a fake device, where kernel executions can be counted and made to fail.
class ColorManagementTables : public FakeDeviceTest {
protected:
    void SetUp() override {
        // The table must be set before the base SetUp runs, and its count must match the length of
        // kRows.
        table = OxaKernelTable{kRows, 2};
        FakeDeviceTest::SetUp();
    }
    // Gives 0 as long as the kernel does not exist, which is what the first step, with vibrance
    // off, expects.
    int Generations() {
        FakeKernel* k = FrameworkKernel(OXA_KERNEL_ID(ColorManagementLutGeneration));
        return k ? k->executions : 0;
    }
};

TEST_F(ColorManagementTables, RebuiltOnlyWhenTheStrengthChangesOrTheBuildFailed) {
    FilterHarness<ColorManagementFilter> harness(device.get(), "ColorManagement");
    auto src = NewNv12Frame(device.get(), OxaFrameType::Progressive, 16, 8);
    auto dst = NewNv12Frame(device.get(), OxaFrameType::Progressive, 16, 8);
    OxaPropertyStorageImpl context;
    // The steps run in order on one filter and depend on each other. The generation count is a
    // running total that includes the failed build, hence 2 after the failure and 3 after the
    // retry.
    struct Step {
        Setting setting;
        bool failBuild;
        OxaResult result;
        int generations;  // after the frame
    } const steps[] = {
        {{false, true, 50}, false, OxaResult::Ok, 0},  // vibrance off: no table
        {{true, false, 50}, false, OxaResult::Ok, 1},
        {{true, false, 50}, false, OxaResult::Ok, 1},  // same strength: reused
        {{true, false, 70}, true, OxaResult::Fail, 2},
        {{true, false, 70}, false, OxaResult::Ok, 3},  // the failed build is retried
        {{true, true, 70}, false, OxaResult::Ok, 3},
    };
    for (const Step& s : steps) {
        Configure(harness.filter, s.setting);
        FakeKernel* k = FrameworkKernel(OXA_KERNEL_ID(ColorManagementLutGeneration));
        // Set anew at each step, so a failure does not last beyond its own. The kernel may not
        // exist yet, so the step that fails has to come after one that has already built the
        // tables.
        if (k) k->executeResult = s.failBuild ? qor::QOR_FAIL : qor::QOR_OK;
        EXPECT_EQ(harness.filter.Process(&context, src.get(), dst.get()), s.result);
        EXPECT_EQ(Generations(), s.generations);
    }
}

}  // namespace
