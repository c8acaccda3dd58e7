// The "DynamicContrast" filter over both unit sets: what strength 0 and the
// video range leave alone, in place against apart, the model's start after
// creation and Reset, AnalyzePrev's first frame, the start clamps and bad calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "features/dynamiccontrast/dynamic_contrast_filter.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/filter_harness.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// An NV12 picture in host memory: y holds width x height bytes, uv holds height / 2 rows of width
// bytes with U and V interleaved. Both dimensions have to be even for width x height / 2 to
// describe whole pairs and rows.
struct Picture {
    int width, height;
    Bytes y, uv;
};

// Smooth luma in the middle levels with noise, and chroma away from 128.
Picture Natural(int width, int height, int seed) {
    // The seed fixes the noise: the same arguments give the same picture again, another seed gives
    // the same gradient with other noise. Luma runs from 60 to at most 60 + 89 + 39 + 11 = 199,
    // within the levels the curve may move.
    std::mt19937 random(seed);
    Picture p{width, height, Bytes(width * height), Bytes(width * height / 2)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.y[y * width + x] = static_cast<std::uint8_t>(60 + (x * 90) / width + (y * 40) / height + random() % 12);
    // Values 90 .. 169 lie on both sides of 128, the level a chroma gain leaves in place, so a
    // gain other than 1 can show in the output.
    for (auto& b : p.uv) b = static_cast<std::uint8_t>(90 + random() % 80);
    return p;
}

class DcFilter : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        // A skip in SetUp keeps the test body from running, so the bodies use device without a
        // null check.
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    struct Run {
        // Each Run owns a new filter, whose model no earlier frame has touched. All four units are
        // switched to the same set (0 CL, 1 CPU), so a result belongs to one set as a whole.
        explicit Run(OxaDeviceImpl* device, int unit) : h(device, "DynamicContrast") {
            for (const wchar_t* name : {L"GatherHistogramUnit", L"AdjustHistogramUnit", L"FloatLUTUnit", L"GainUVUnit"})
                EXPECT_EQ(h.filter.SetProperty(name, oxa_int32{unit}), OxaResult::Ok);
        }
        FilterHarness<DynamicContrastFilter> h;
    };
    // The output planes (Y, UV) of one frame through the filter.
    // A separate destination starts filled with 0xA5.
    std::vector<Bytes> Process(DynamicContrastFilter& filter, const Picture& p, bool inPlace) {
        // Frames are new for each call, so what passes from one call to the next is the filter's
        // own state and not picture data left in a frame.
        auto src = NewNv12Frame(device, OxaFrameType::Progressive, p.width, p.height);
        auto dst = NewNv12Frame(device, OxaFrameType::Progressive, p.width, p.height);
        WritePlane(src->GetPlane(OxaPlaneId::PlaneY), p.y);
        WritePlane(src->GetPlane(OxaPlaneId::PlaneUV), p.uv);
        WritePlane(dst->GetPlane(OxaPlaneId::PlaneY), Bytes(p.y.size(), 0xA5));
        WritePlane(dst->GetPlane(OxaPlaneId::PlaneUV), Bytes(p.uv.size(), 0xA5));
        OxaFrameImpl* out = inPlace ? src.get() : dst.get();
        EXPECT_EQ(filter.Process(&context, src.get(), out), OxaResult::Ok);
        return {ReadPlane(out->GetPlane(OxaPlaneId::PlaneY)), ReadPlane(out->GetPlane(OxaPlaneId::PlaneUV))};
    }
    OxaDeviceImpl* device = nullptr;
    OxaPropertyStorageImpl context;
};

TEST_F(DcFilter, StrengthZeroLeavesBothPlanesBitExact) {
    std::mt19937 random(11);
    // Random bytes fall on both sides of the video range's limits, and 1366 is no multiple of 4,
    // so the last luma texel of a row is partly padding.
    Picture p{1366, 20, Bytes(1366 * 20), Bytes(1366 * 10)};
    for (auto& b : p.y) b = static_cast<std::uint8_t>(random());
    for (auto& b : p.uv) b = static_cast<std::uint8_t>(random());
    for (const int unit : {0, 1}) {
        for (const bool inPlace : {false, true}) {
            Run run(device, unit);
            ASSERT_EQ(run.h.filter.SetProperty(L"FilterStrength", 0.0), OxaResult::Ok);
            // The first frame meets a zero model, the second the model that the first one left;
            // strength 0 has to give the identity in both states.
            for (int frame = 0; frame < 2; ++frame) {
                const std::vector<Bytes> out = Process(run.h.filter, p, inPlace);
                EXPECT_EQ(out[0], p.y) << unit << inPlace;
                EXPECT_EQ(out[1], p.uv) << unit << inPlace;
            }
        }
    }
}

TEST_F(DcFilter, ARampKeepsTheLevelsOutsideTheVideoRange) {
    Picture p{256, 16, Bytes(256 * 16), Bytes(256 * 8, 128)};
    // Column x holds level x in all 16 rows, so each bin counts 16 pixels and an output byte can
    // be compared with its column number.
    for (int i = 0; i < 256 * 16; ++i) p.y[i] = static_cast<std::uint8_t>(i % 256);
    for (const int unit : {0, 1}) {
        Run run(device, unit);
        const Bytes out = Process(run.h.filter, p, false)[0];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 256; ++x)
                if (x < 20 || x > 235) {
                    ASSERT_EQ(out[y * 256 + x], x) << unit << " " << x << "," << y;
                }
        // Some level inside the range has to move, or a filter that merely copies would pass.
        EXPECT_NE(out, p.y) << unit;
    }
}

TEST_F(DcFilter, InPlaceAndApartGiveTheSameBytesAndTheUnitSetsAgree) {
    const Picture p = Natural(1366, 24, 5);
    // Filled in loop order: 0 is CL apart, 1 CL in place, 2 CPU apart, 3 CPU in place. The
    // comparisons below depend on this order.
    std::vector<std::vector<Bytes>> results;
    for (const int unit : {0, 1}) {
        for (const bool inPlace : {false, true}) {
            Run run(device, unit);
            // A first frame with other noise fills the model, so the compared frame also goes
            // through the blend with an earlier histogram.
            Process(run.h.filter, Natural(1366, 24, 6), inPlace);
            results.push_back(Process(run.h.filter, p, inPlace));
        }
    }
    EXPECT_NE(results[0][0], p.y);
    EXPECT_NE(results[0][1], p.uv);
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[3], results[2]);
    // Across the unit sets one level of difference is allowed: their tables agree closely but not
    // to the last bit, and an entry near a rounding step can then land on either side of it.
    for (int plane = 0; plane < 2; ++plane)
        for (std::size_t i = 0; i < results[0][plane].size(); ++i)
            ASSERT_LE(std::abs(results[0][plane][i] - results[2][plane][i]), 1) << plane << " " << i;
}

// After Reset both unit sets start from a zero model again, as a new filter does.
TEST_F(DcFilter, ResetStartsTheModelAfresh) {
    const Picture a = Natural(320, 32, 1), b = Natural(320, 32, 2);
    for (const int unit : {0, 1}) {
        Run fresh(device, unit);
        const std::vector<Bytes> alone = Process(fresh.h.filter, b, false);
        Run run(device, unit);
        Process(run.h.filter, a, false);
        // Without a Reset the history of a must show in b's result; otherwise the equality after
        // Reset would prove nothing.
        EXPECT_NE(Process(run.h.filter, b, false), alone) << unit;
        ASSERT_EQ(run.h.filter.Reset(), OxaResult::Ok);
        EXPECT_EQ(Process(run.h.filter, b, false), alone) << unit;
    }
}

// The first frame with AnalyzePrev has no earlier histogram and takes its own.
TEST_F(DcFilter, AnalyzePrevTakesTheFirstFramesOwnHistogram) {
    const Picture a = Natural(320, 32, 3), b = Natural(320, 32, 4);
    for (const int unit : {0, 1}) {
        // Both filters see the same frames in the same order and differ in AnalyzePrev alone, so a
        // difference in output comes from the histogram that was used.
        Run plain(device, unit), previous(device, unit);
        ASSERT_EQ(previous.h.filter.SetProperty(L"AnalyzePrev", true), OxaResult::Ok);
        EXPECT_EQ(Process(previous.h.filter, a, false), Process(plain.h.filter, a, false)) << unit;
        // The second frame is adjusted with the first one's histogram again.
        EXPECT_NE(Process(previous.h.filter, b, false), Process(plain.h.filter, b, false)) << unit;
    }
}

TEST_F(DcFilter, StartsBeyondThePictureBecomeItsLastColumnAndRow) {
    const Picture p = Natural(64, 16, 8);
    for (const int unit : {0, 1}) {
        Run run(device, unit);
        // The picture has columns 0 .. 63 and rows 0 .. 15, so a start of 100, 100 has to be
        // clamped to 63, 15 and the call still has to succeed.
        ASSERT_EQ(run.h.filter.SetProperty(L"StartX", oxa_int32{100}), OxaResult::Ok);
        ASSERT_EQ(run.h.filter.SetProperty(L"StartY", oxa_int32{100}), OxaResult::Ok);
        // Run in place, so bytes outside the region are the source's unless the filter writes
        // them.
        const std::vector<Bytes> out = Process(run.h.filter, p, true);
        // Only the last row from column 63 (the kernel: from the next whole texel) may change.
        for (int i = 0; i < 64 * 15; ++i) ASSERT_EQ(out[0][i], p.y[i]) << unit << " " << i;
        for (int i = 0; i < 64 * 8; ++i) ASSERT_EQ(out[1][i], p.uv[i]) << unit << " " << i;
    }
}

// Start (6, 6): luma from row 6, chroma from row 3, columns from 6 (the
// kernels: from 8); every other byte of a separate destination is the source's.
TEST_F(DcFilter, AStartLeavesTheRestAsTheSourceAndChromaStartsAtHalfTheRow) {
    const int w = 1366;
    const Picture warm = Natural(w, 24, 6), p = Natural(w, 24, 5);
    for (const int unit : {0, 1}) {
        std::vector<std::vector<Bytes>> outs;
        for (const bool inPlace : {false, true}) {
            Run run(device, unit);
            ASSERT_EQ(run.h.filter.SetProperty(L"StartX", oxa_int32{6}), OxaResult::Ok);
            ASSERT_EQ(run.h.filter.SetProperty(L"StartY", oxa_int32{6}), OxaResult::Ok);
            Process(run.h.filter, warm, inPlace);
            outs.push_back(Process(run.h.filter, p, inPlace));
        }
        // Equal results mean that a separate destination received the source's bytes outside the
        // region, where an in-place run simply has them already.
        EXPECT_EQ(outs[0], outs[1]) << unit;
        const std::vector<Bytes>& out = outs[0];
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < w; ++x)
                if (y < 6 || x < 6) {
                    ASSERT_EQ(out[0][y * w + x], p.y[y * w + x]) << unit << " Y " << x << "," << y;
                }
        // Counts changed bytes in chroma row 3, the first of the region (6 / 2). A start wrongly
        // taken as row 6 would leave this row as the source and the count at 0.
        int gainedInRow3 = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < w; ++x) {
                if (y < 3 || x < 6) {
                    ASSERT_EQ(out[1][y * w + x], p.uv[y * w + x]) << unit << " UV " << x << "," << y;
                } else if (y == 3) {
                    gainedInRow3 += out[1][y * w + x] != p.uv[y * w + x];
                }
            }
        // A quarter of the row is enough, since not each byte can move: 128 stays 128 under any
        // gain, and values close to it often round back to themselves.
        EXPECT_GT(gainedInRow3, w / 4) << unit;
    }
}

TEST_F(DcFilter, BadCallsAreRefusedWithTheirTexts) {
    FilterHarness<DynamicContrastFilter> h(device, "DynamicContrast");
    auto frame = NewNv12Frame(device, OxaFrameType::Progressive, 16, 8);
    // A frame with a format and a size but no planes set: it passes the check for null arguments
    // and has to be stopped by the later one for the planes.
    OxaFrameImpl empty(OxaFrameFormat::NV12, OxaFrameType::Progressive, 16, 8);
    TraceCapture traces;
    EXPECT_EQ(h.filter.Process(nullptr, frame.get(), frame.get()), OxaResult::InvalidPointer);
    EXPECT_EQ(h.filter.NegotiateInput(nullptr), OxaResult::InvalidPointer);
    EXPECT_EQ(h.filter.NegotiateOutput(nullptr, nullptr), OxaResult::InvalidPointer);
    EXPECT_EQ(h.filter.Process(&context, &empty, frame.get()), OxaResult::InvalidPointer);
    for (const wchar_t* text : {L"(pContext != 0 && pSource != 0 && pDestination != 0) failed", L"(pInMeta != 0) failed",
                                L"(pInMeta != 0 && pOutMeta != 0) failed",
                                L"(planeYIn != 0 && planeUVIn != 0 && planeYOut != 0 && planeUVOut != 0) failed"})
        EXPECT_TRUE(traces.Contains(text));
    OxaFrameOutputMeta out{};
    OxaFrameMeta in{};
    in.width = 16;
    in.height = 8;
    ASSERT_EQ(h.filter.NegotiateOutput(&in, &out), OxaResult::Ok);
    // Exact equality: both planes are offered for in-place work and no other plane bit is set.
    EXPECT_EQ(out.inPlace, OxaPlaneBit(OxaPlaneId::PlaneY) | OxaPlaneBit(OxaPlaneId::PlaneUV));
}

}  // namespace
