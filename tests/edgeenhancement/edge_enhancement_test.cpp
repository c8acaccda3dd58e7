// Edge enhancement: the CL and CPU units give the same bytes on every byte of
// every row (widths that are no multiple of 4 included), the rule's values on
// small pictures, and the filter in place and apart.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "features/edgeenhancement/edge_enhancement_filter.h"
#include "features/edgeenhancement/edge_enhancement_units.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/filter_harness.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixture gives each test the shared device and runs one input through both units, so a test
// can compare their bytes with each other or with values worked out by hand. Skipping in SetUp
// keeps the test body from running, so the tests use device without checking it again.
class EdgeUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaInterfacePtr<OxaImage> NewPlane(int width, int height, const Bytes& bytes) {
        return testing_support::NewPlaneWith(device, width, height, bytes);
    }
    // The bytes each unit writes over a guard-filled output: CL first, then CPU.
    std::vector<Bytes> Both(int width, int height, const Bytes& in, float ge) {
        // Both units are driven through the common base pointer, and the order of this array fixes
        // the result's order: index 0 is CL, index 1 is CPU.
        EdgeEnhancementCL cl(device, 0);
        EdgeEnhancementCPU cpu(device, 0);
        EdgeEnhancement* const units[] = {&cl, &cpu};
        std::vector<Bytes> out;
        for (EdgeEnhancement* unit : units) {
            OxaInterfacePtr<OxaImage> src = NewPlane(width, height, in);
            // Each unit gets fresh planes, so neither sees what the other wrote. A byte that just
            // one unit leaves out still holds 0xA5 and shows up as a difference, unless 0xA5
            // happens to be the right value.
            OxaInterfacePtr<OxaImage> dst = NewPlane(width, height, Bytes(in.size(), 0xA5));
            EXPECT_EQ(unit->Enhance(src.Get(), dst.Get(), ge), OxaResult::Ok);
            // Work may still be queued when Enhance returns, so the queue is drained before the
            // plane is read back.
            EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
            out.push_back(ReadPlane(dst.Get()));
        }
        return out;
    }
    OxaDeviceImpl* device = nullptr;
};

TEST_F(EdgeUnits, ClAndCpuWriteTheSameBytesEverywhere) {
    std::mt19937 random(5);
    // The widths leave remainders of 0, 1, 2 and 3 when divided by 4, and 1 x 1 is a picture where
    // a byte has no neighbour but itself.
    const struct {
        int width, height;
        float ge;
    } cases[] = {{1366, 9, 49.0f / 99}, {1366, 9, 1.0f}, {1, 1, 1.0f}, {2, 3, 0.5f}, {3, 17, 1.0f},
                 {5, 2, 1.0f},          {13, 11, 0.7f},  {36, 9, 1.0f}, {70, 10, 49.0f / 99},
                 {64, 5, 1.0f},         {65, 4, 0.7f}};
    for (const auto& c : cases) {
        Bytes in(static_cast<std::size_t>(c.width) * c.height);
        // About a third of the bytes fall in 20 .. 49, on both sides of the value 30 below which
        // the rule leaves a byte alone; the others may take any value. The fixed seed makes a
        // failure repeatable.
        for (auto& b : in) b = static_cast<std::uint8_t>(random() % 3 ? random() : 20 + random() % 30);
        const std::vector<Bytes> out = Both(c.width, c.height, in, c.ge);
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(int{out[0][i]}, int{out[1][i]})
                << c.width << "x" << c.height << " byte " << i % c.width << " of row " << i / c.width;
    }
}

// A 1366-wide plane: the last column compares with itself on the right and the
// first with itself on the left, as in the middle rows.
TEST_F(EdgeUnits, TheEdgeColumnsTakeThemselvesAsTheirOuterNeighbour) {
    constexpr int kWidth = 1366, kHeight = 3;
    Bytes in(kWidth * kHeight, 40);
    // Only the middle row is raised, so the rows above and below supply neighbours of 40.
    for (const int x : {0, kWidth - 1}) in[kWidth + x] = 60;
    const std::vector<Bytes> out = Both(kWidth, kHeight, in, 49.0f / 99);
    for (const Bytes& o : out) {
        // Seven neighbours of 40 push by 10 each; the outer one is the byte itself:
        // 60 + 70 x 49 / 99 = 94.6.
        EXPECT_EQ(int{o[kWidth]}, 95);
        EXPECT_EQ(int{o[2 * kWidth - 1]}, 95);
    }
}

// The name appears in the failure message; ge is the factor handed to Enhance, 49 / 99 for
// strength 50 and 0 for strength 1.
struct PictureCase {
    const char* name;
    Bytes in;
    float ge;
    Bytes expected;
};

// 5 x 5 pictures and what the rule makes of them.
std::vector<PictureCase> Pictures() {
    Bytes bump(25, 40);
    bump[12] = 60;
    Bytes bumped(25, 40);
    // A difference counts only by what exceeds 10. Each neighbour of the bump sees one byte 20
    // higher and drops by 10 x 49 / 99, so 40 becomes 35.05, stored as 35. The bump sees eight
    // bytes 20 lower: 60 + 80 x 49 / 99 = 99.6, stored as 100.
    for (const int i : {6, 7, 8, 11, 13, 16, 17, 18}) bumped[i] = 35;
    bumped[12] = 100;
    Bytes checker(25), dark(25);
    for (int i = 0; i < 25; ++i) {
        // The values alternate between 100 and 110, so no difference exceeds 10 and even the full
        // factor of 1 changes nothing.
        checker[i] = static_cast<std::uint8_t>(100 + ((i / 5 + i % 5) % 2) * 10);
        // The values stay within 0 .. 29 but often differ by more than 10, so it is the limit of
        // 30 that keeps them unchanged.
        dark[i] = static_cast<std::uint8_t>((i * 7) % 30);
    }
    std::mt19937 random(9);
    Bytes any(25);
    for (auto& b : any) b = static_cast<std::uint8_t>(random());
    return {{"a bump of 20 at strength 50", bump, 49.0f / 99, bumped},
            {"differences of at most 10", checker, 1.0f, checker},
            {"all below 30", dark, 1.0f, dark},
            {"strength 1", any, 0.0f, any}};
}

TEST_F(EdgeUnits, SmallPicturesGiveTheRulesValues) {
    for (const PictureCase& c : Pictures()) {
        const std::vector<Bytes> out = Both(5, 5, c.in, c.ge);
        EXPECT_EQ(out[0], c.expected) << c.name << " CL";
        EXPECT_EQ(out[1], c.expected) << c.name << " CPU";
    }
}

TEST_F(EdgeUnits, PlanesThatDoNotFitAreRefused) {
    OxaInterfacePtr<OxaImage> a = NewPlane(8, 4, Bytes(32, 1)), b = NewPlane(7, 4, Bytes(28, 1));
    EdgeEnhancementCL cl(device, 0);
    EdgeEnhancementCPU cpu(device, 0);
    for (EdgeEnhancement* unit : {static_cast<EdgeEnhancement*>(&cl), static_cast<EdgeEnhancement*>(&cpu)}) {
        // A new capture for each unit starts the count at zero, so the 3 below means one trace for
        // each refused call.
        TraceCapture traces;
        EXPECT_EQ(unit->Enhance(a.Get(), b.Get(), 1.0f), OxaResult::InvalidArgument);
        // A unit does not take one plane as both source and destination, although the filter
        // accepts one frame for both.
        EXPECT_EQ(unit->Enhance(a.Get(), a.Get(), 1.0f), OxaResult::InvalidArgument);
        EXPECT_EQ(unit->Enhance(nullptr, a.Get(), 1.0f), OxaResult::InvalidPointer);
        EXPECT_EQ(traces.Records().size(), 3u);
    }
}

class EdgeFilter : public EdgeUnits {};

// In place (one frame for input and output) and apart give the same luma;
// chroma is not touched.
TEST_F(EdgeFilter, InPlaceAndApartGiveTheSameBytes) {
    constexpr int kWidth = 1366, kHeight = 20;
    std::mt19937 random(3);
    Bytes y(kWidth * kHeight), uv(kWidth * kHeight / 2);
    for (auto& b : y) b = static_cast<std::uint8_t>(random());
    for (auto& b : uv) b = static_cast<std::uint8_t>(random());
    OxaPropertyStorageImpl context;
    std::vector<Bytes> results;
    for (const int unit : {0, 1}) {
        for (const bool inPlace : {false, true}) {
            // A new filter for each combination keeps state from an earlier run out of the result.
            FilterHarness<EdgeEnhancementFilter> h(device, "EdgeEnhancement");
            ASSERT_EQ(h.filter.SetProperty(L"EdgeEnhancement", oxa_int32{unit}), OxaResult::Ok);
            auto src = NewNv12Frame(device, OxaFrameType::Progressive, kWidth, kHeight);
            auto dst = NewNv12Frame(device, OxaFrameType::Progressive, kWidth, kHeight);
            WritePlane(src->GetPlane(OxaPlaneId::PlaneY), y);
            WritePlane(src->GetPlane(OxaPlaneId::PlaneUV), uv);
            OxaFrameImpl* out = inPlace ? src.get() : dst.get();
            ASSERT_EQ(h.filter.Process(&context, src.get(), out), OxaResult::Ok);
            results.push_back(ReadPlane(out->GetPlane(OxaPlaneId::PlaneY)));
            // With one frame for both, this checks the output's chroma; with two frames, it checks
            // that the source's chroma was left alone.
            EXPECT_EQ(ReadPlane(src->GetPlane(OxaPlaneId::PlaneUV)), uv);
        }
    }
    // Four runs that merely passed the luma through would agree with each other, so the first must
    // also differ from the input.
    EXPECT_NE(results[0], y);
    for (const Bytes& r : results) EXPECT_EQ(r, results[0]);
}

TEST_F(EdgeFilter, BadCallsAreRefusedWithTheirTexts) {
    FilterHarness<EdgeEnhancementFilter> h(device, "EdgeEnhancement");
    OxaPropertyStorageImpl context;
    auto frame = NewNv12Frame(device, OxaFrameType::Progressive, 16, 8);
    // This frame has a format and a size but no planes, so it passes the null check on frames and
    // fails later, at the luma plane.
    OxaFrameImpl empty(OxaFrameFormat::NV12, OxaFrameType::Progressive, 16, 8);
    TraceCapture traces;
    EXPECT_EQ(h.filter.Process(&context, nullptr, frame.get()), OxaResult::InvalidArgument);
    EXPECT_EQ(h.filter.NegotiateInput(nullptr), OxaResult::InvalidArgument);
    EXPECT_EQ(h.filter.NegotiateOutput(nullptr, nullptr), OxaResult::InvalidArgument);
    EXPECT_EQ(h.filter.Process(&context, &empty, frame.get()), OxaResult::Fail);
    EXPECT_EQ(h.filter.Process(&context, frame.get(), &empty), OxaResult::Fail);
    // Setting the property to 2 succeeds, and the failure comes only when Process runs with it.
    ASSERT_EQ(h.filter.SetProperty(L"EdgeEnhancement", oxa_int32{2}), OxaResult::Ok);
    EXPECT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Fail);
    // The six texts stand in the order of the six failing calls above, one for each.
    for (const wchar_t* text : {L"(pSrcFrame != 0 && pDstFrame != 0) failed", L"(pInMeta != 0) failed",
                                L"(pInMeta != 0 && pOutMeta != 0) failed", L"(pPlaneY != 0) failed",
                                L"(pDstPlaneY != 0) failed", L"(err == OxaResult::Ok) failed"})
        EXPECT_TRUE(traces.Contains(text));
}

}  // namespace
