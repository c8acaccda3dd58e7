// The "FalseContoursRemoval" filter over both unit sets: strength 0 and UseY
// off keep bytes, in place against apart, the analysis history over frames,
// Reset and UseY off, size changes, metas and bad calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "features/falsecontours/false_contours_filter.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/filter_harness.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One NV12 picture in host memory without row padding: y holds width x height bytes, uv holds
// interleaved chroma pairs, so a chroma row is as many bytes as the even part of the width.
struct Picture {
    int width, height;
    Bytes y, uv;
};

// Slow ramps quantised to whole levels in both planes (width / 2 chroma pairs
// by height / 2 rows).
Picture Banded(int width, int height) {
    // An odd width loses its last column in chroma: 641 gives rows of 640 bytes, or 320 pairs, and
    // a 3 x 3 picture keeps a single pair.
    const int uvRow = width & ~1;
    Picture p{width, height, Bytes(width * height), Bytes(uvRow * (height / 2))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Adding 70.5 and taking the floor rounds a ramp that starts at 70. At 256 x 64 the
            // level first rises where x + y is 16 and then every 32, ending at 80, so the steps
            // are one level high and far apart.
            p.y[y * width + x] = static_cast<std::uint8_t>(std::floor(70.5 + 10.0 * (x + y) / (width + height)));
            // The ramp runs along x alone. The odd bytes sit 10 higher, 130 to 135 against 120 to
            // 125, so mixing up the two components would show in the bytes.
            if (y < height / 2 && x < uvRow)
                p.uv[y * uvRow + x] = static_cast<std::uint8_t>(std::floor(120.5 + 5.0 * x / width) + (x & 1) * 10);
        }
    return p;
}

// The properties that choose the unit set. Run gives them all one value, so a test runs wholly on
// 0 (CL) or wholly on 1 (CPU).
const wchar_t* const kUnits[] = {L"FCRDetectUnit", L"FCRRemoveUVUnit", L"FCRRemoveYUnit", L"FCRAnalyzeHistogramYUnit"};

class FcrFilter : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        // A skip in SetUp also keeps the test body from running, so the tests use device without
        // checking it for null.
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // A filter of its own on one unit set. Settings and analysis history live as long as the Run,
    // so a test that needs a clean start makes a new one, and a test of the history keeps one over
    // its frames.
    struct Run {
        explicit Run(OxaDeviceImpl* device, int unit) : h(device, "FalseContoursRemoval") {
            // EXPECT rather than ASSERT, because the fatal form returns from the function and
            // cannot be used in a constructor.
            for (const wchar_t* name : kUnits) EXPECT_EQ(h.filter.SetProperty(name, oxa_int32{unit}), OxaResult::Ok);
        }
        FilterHarness<FalseContoursRemovalFilter> h;
    };
    // Runs one frame through the filter and returns the luma and chroma bytes of the output, in
    // that order. New frames are made for each call, so only the filter and the context carry
    // anything from one call to the next.
    std::vector<Bytes> Process(FalseContoursRemovalFilter& filter, const Picture& p, bool inPlace) {
        auto src = NewNv12Frame(device, OxaFrameType::Progressive, p.width, p.height);
        auto dst = NewNv12Frame(device, OxaFrameType::Progressive, p.width, p.height);
        WritePlane(src->GetPlane(OxaPlaneId::PlaneY), p.y);
        WritePlane(src->GetPlane(OxaPlaneId::PlaneUV), p.uv);
        // Apart, the destination starts as a copy of the source, so a plane the filter does not
        // write reads back as the input. The tests that expect kept planes rely on this.
        if (!inPlace) {
            WritePlane(dst->GetPlane(OxaPlaneId::PlaneY), p.y);
            WritePlane(dst->GetPlane(OxaPlaneId::PlaneUV), p.uv);
        }
        OxaFrameImpl* out = inPlace ? src.get() : dst.get();
        EXPECT_EQ(filter.Process(&context, src.get(), out), OxaResult::Ok);
        return {ReadPlane(out->GetPlane(OxaPlaneId::PlaneY)), ReadPlane(out->GetPlane(OxaPlaneId::PlaneUV))};
    }
    OxaDeviceImpl* device = nullptr;
    OxaPropertyStorageImpl context;
};

// At odd and small sizes too; a 4 x 4 picture has no detection window inside
// it, so nothing is smoothed even at strength 100.
TEST_F(FcrFilter, InPlaceAndApartGiveTheSameBytesAndTheUnitSetsAgree) {
    struct Case {
        int width, height, strength;
        // Whether smoothing alters at least one plane; where false, both must come back byte for
        // byte.
        bool changes;
    };
    const Case cases[] = {{320, 96, 50, true},  {641, 361, 50, true}, {65, 49, 100, true}, {17, 11, 100, false},
                          {15, 9, 100, false},  {4, 4, 100, false},   {3, 3, 100, false},  {2, 2, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const Picture p = Banded(c.width, c.height);
        // Filled in the order CL apart, CL in place, CPU apart, CPU in place. The first is the
        // reference, so a failure at k = 1 points to in-place work and one at k = 2 alone to the
        // CPU units.
        std::vector<std::vector<Bytes>> results;
        for (const int unit : {0, 1})
            for (const bool inPlace : {false, true}) {
                Run run(device, unit);
                ASSERT_EQ(run.h.filter.SetProperty(L"FalseContoursRemovalStrength", c.strength), OxaResult::Ok);
                results.push_back(Process(run.h.filter, p, inPlace));
            }
        EXPECT_EQ(results[0] != (std::vector<Bytes>{p.y, p.uv}), c.changes);
        for (std::size_t k = 1; k < results.size(); ++k) EXPECT_EQ(results[k], results[0]) << k;
    }
}

TEST_F(FcrFilter, StrengthZeroAndUseYOffKeepTheirPlanes) {
    const Picture p = Banded(256, 64);
    for (const int unit : {0, 1})
        for (const bool inPlace : {false, true}) {
            Run zero(device, unit);
            ASSERT_EQ(zero.h.filter.SetProperty(L"FalseContoursRemovalStrength", oxa_int32{0}), OxaResult::Ok);
            EXPECT_EQ(Process(zero.h.filter, p, inPlace), (std::vector<Bytes>{p.y, p.uv})) << unit << inPlace;
            // Strength stays at its default here. The chroma must still change, which shows that
            // the filter ran and that only luma was left out.
            Run noY(device, unit);
            ASSERT_EQ(noY.h.filter.SetProperty(L"UseY", false), OxaResult::Ok);
            const std::vector<Bytes> out = Process(noY.h.filter, p, inPlace);
            EXPECT_EQ(out[0], p.y) << unit << inPlace;
            EXPECT_NE(out[1], p.uv) << unit << inPlace;
        }
}

// Luma of two levels one apart (a diagonal step from 40 to 41) beside a flat
// 60: the histogram's peaks are 2 and 1 bins wide, so every frame qualifies
// (mean width 1.5) and the fourth qualifying frame in a row lowers strength
// 100 to int(100 x 0.505) = 50. The history starts again after Reset, and a
// frame with UseY off (here a banded, non-qualifying picture) is not analysed.
Picture TwoLevelsBesideFlat() {
    constexpr int kWidth = 256, kHeight = 64;
    Picture p{kWidth, kHeight, Bytes(kWidth * kHeight), Bytes(kWidth * kHeight / 2, 128)};
    // The step between 40 and 41 crosses row 0 at x = 128 and row 63 at x = 65, well clear of the
    // flat 60 that begins at x = 192.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p.y[y * kWidth + x] = static_cast<std::uint8_t>(x >= 192 ? 60 : (x + y >= 128 ? 41 : 40));
    return p;
}

TEST_F(FcrFilter, TheAnalysisHistoryCountsAnalysedFramesSinceReset) {
    const Picture qualifying = TwoLevelsBesideFlat();
    const Picture banded = Banded(256, 64);
    struct Step {
        // ResetFirst calls Reset and then processes the qualifying picture, so that frame is
        // already the first of the new count.
        enum Kind { Qualifying, ResetFirst, BandedWithoutY } kind;
        // Whether luma must differ from the first frame's, that is, whether the lowered strength
        // is in force. Not read for BandedWithoutY.
        bool lowered;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // After Reset the count runs 1, 2, 3, 4 from the ResetFirst frame, so the third frame after it
    // is the lowered one. With UseY off the count stays at three, and the next qualifying frame is
    // the fourth; had the banded frame been analysed, it would have broken the row.
    const Case cases[] = {
        {"four in a row", {{Step::Qualifying, false}, {Step::Qualifying, false}, {Step::Qualifying, false},
                           {Step::Qualifying, true}, {Step::Qualifying, true}}},
        {"Reset after three", {{Step::Qualifying, false}, {Step::Qualifying, false}, {Step::Qualifying, false},
                               {Step::ResetFirst, false}, {Step::Qualifying, false}, {Step::Qualifying, false},
                               {Step::Qualifying, true}}},
        {"UseY off after three", {{Step::Qualifying, false}, {Step::Qualifying, false}, {Step::Qualifying, false},
                                  {Step::BandedWithoutY, false}, {Step::Qualifying, true}}},
    };
    for (const int unit : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (unit ? "CPU, " : "CL, ") << c.name);
            Run run(device, unit);
            ASSERT_EQ(run.h.filter.SetProperty(L"FalseContoursRemovalStrength", oxa_int32{100}), OxaResult::Ok);
            std::vector<Bytes> full;
            for (std::size_t k = 0; k < c.steps.size(); ++k) {
                const Step& s = c.steps[k];
                if (s.kind == Step::ResetFirst) {
                    ASSERT_EQ(run.h.filter.Reset(), OxaResult::Ok);
                }
                // Set on each step, so that luma is switched on again after a BandedWithoutY
                // frame.
                ASSERT_EQ(run.h.filter.SetProperty(L"UseY", s.kind != Step::BandedWithoutY), OxaResult::Ok);
                const std::vector<Bytes> out =
                    Process(run.h.filter, s.kind == Step::BandedWithoutY ? banded : qualifying, false);
                if (s.kind == Step::BandedWithoutY) {
                    EXPECT_EQ(out[0], banded.y) << "frame " << k;
                    continue;
                }
                // The first frame, at full strength 100, becomes the reference. This needs each
                // case to begin with a Qualifying step; the same picture then gives the same luma
                // until the strength drops.
                if (full.empty()) {
                    full = out;
                    EXPECT_NE(full[0], qualifying.y) << "strength 100 changes the picture";
                }
                EXPECT_EQ(out[0] != full[0], s.lowered) << "frame " << k;
            }
        }
    }
}

// A 50-level edge between two flat halves (luma and chroma) is no contour.
TEST_F(FcrFilter, AStepEdgeMovesByOneLevelAtMost) {
    Picture p{256, 64, Bytes(256 * 64), Bytes(256 * 32)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            // The edge at 130 cuts through the 4-pixel block of x = 128 to 131, and in chroma it
            // falls between two pairs. If one of nine averaged blocks came from the other side,
            // the mean would be off by 50 / 9 = 5.6 levels.
            p.y[y * 256 + x] = static_cast<std::uint8_t>(x < 130 ? 60 : 110);
            if (y < 32) p.uv[y * 256 + x] = static_cast<std::uint8_t>(x < 130 ? 100 : 150);
        }
    for (const int unit : {0, 1}) {
        Run run(device, unit);
        const std::vector<Bytes> out = Process(run.h.filter, p, false);
        for (int plane = 0; plane < 2; ++plane) {
            const Bytes& in = plane == 0 ? p.y : p.uv;
            for (std::size_t i = 0; i < in.size(); ++i)
                ASSERT_LE(std::abs(out[plane][i] - in[i]), 1) << unit << " " << plane << " " << i;
        }
    }
}

TEST_F(FcrFilter, ASizeChangeReallocatesTheMaps) {
    Run run(device, 0);
    // Grows the height alone, then the width alone, then shrinks back to the first size. The
    // pictures should not be of the qualifying kind: four such frames in a row could lower the
    // strength in run but not in fresh.
    for (const Picture& p : {Banded(128, 32), Banded(128, 96), Banded(320, 96), Banded(128, 32)}) {
        // A filter that has seen no other size gives the expected bytes, so anything left over
        // from the previous size shows as a difference.
        Run fresh(device, 0);
        EXPECT_EQ(Process(run.h.filter, p, false), Process(fresh.h.filter, p, false)) << p.width << "x" << p.height;
    }
}

TEST_F(FcrFilter, OutputPlanesFollowUseYAndUseUV) {
    struct Case {
        bool useY, useUV;
        OxaPlanesSet planes;
    };
    const Case cases[] = {{true, true, OxaPlaneBit(OxaPlaneId::PlaneY) | OxaPlaneBit(OxaPlaneId::PlaneUV)},
                          {false, true, OxaPlaneBit(OxaPlaneId::PlaneUV)},
                          {true, false, OxaPlaneBit(OxaPlaneId::PlaneY)}};
    for (const Case& c : cases) {
        Run run(device, 0);
        ASSERT_EQ(run.h.filter.SetProperty(L"UseY", c.useY), OxaResult::Ok);
        ASSERT_EQ(run.h.filter.SetProperty(L"UseUV", c.useUV), OxaResult::Ok);
        OxaFrameMeta in{};
        in.width = 64;
        in.height = 32;
        OxaFrameOutputMeta out{};
        // Set by the caller before the call and expected back unchanged, even in the case where
        // UseY is off and luma is not among the output planes.
        out.inPlace = OxaPlaneBit(OxaPlaneId::PlaneY);
        ASSERT_EQ(run.h.filter.NegotiateOutput(&in, &out), OxaResult::Ok);
        EXPECT_EQ(out.planes, c.planes);
        EXPECT_EQ(out.inPlace, OxaPlaneBit(OxaPlaneId::PlaneY));
        EXPECT_EQ(out.width, 64);
    }
}

TEST_F(FcrFilter, BadCallsAreRefusedWithTheirTexts) {
    Run run(device, 0);
    // Has to exist before the bad calls to catch what they trace.
    TraceCapture traces;
    auto frame = NewNv12Frame(device, OxaFrameType::Progressive, 64, 32);
    EXPECT_EQ(run.h.filter.Process(nullptr, frame.get(), frame.get()), OxaResult::InvalidPointer);
    // The text is the whole failed condition, so it reads the same whichever of the three pointers
    // is null; here it is the context.
    EXPECT_TRUE(traces.Contains(L"pContext != 0 && pSrcFrame != 0 && pDstFrame != 0"));
    EXPECT_EQ(run.h.filter.NegotiateInput(nullptr), OxaResult::InvalidPointer);
    EXPECT_TRUE(traces.Contains(L"pInMeta != 0"));
}

}  // namespace
