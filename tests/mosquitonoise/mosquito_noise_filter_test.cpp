// The mosquito-noise filter: its settings for a strength and size, the LUT
// sent only when it changes, the strength set before the first frame shaping
// it and a later one read one frame late, CL and CPU
// units, in place and apart giving the same bytes, and its synthetic analyzer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "features/dynamiccontrast/dynamic_contrast_kernels.h"
#include "features/mosquitonoise/mosquito_noise_filter.h"
#include "features/mosquitonoise/mosquito_noise_kernels.h"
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

// The inputs come first, with the strength in percent, followed by the six fields compared in the
// test.
struct SettingsCase {
    int strength, width, height;
    int high, mid, flat, sigma, gainPercent, order;
};

TEST(MnrSettingsTable, StrengthAndSizeGiveTheTablesFields) {
    const SettingsCase cases[] = {
        {68, 1920, 1080, 39, 40, 7, 7, 43, 0}, {75, 1920, 1080, 43, 38, 7, 8, 48, 1},
        {100, 1920, 1080, 55, 30, 6, 10, 66, 1}, {100, 640, 360, 55, 30, 9, 10, 66, 1},
        {25, 1920, 1080, 25, 45, 6, 4, 15, 0},  {1, 720, 480, 20, 45, 4, 3, 1, 0},
    };
    for (const SettingsCase& c : cases) {
        MnrSettings s{};
        // The derivation takes the strength as a fraction, so 68 becomes 0.68.
        MnrDeriveSettings(static_cast<float>(c.strength) / 100.0f, c.width, c.height, &s);
        // Compared as one vector, so a mismatch prints all six fields together. The order must
        // match the braces of the expected vector below.
        const std::vector<int> got = {s.highDetailThres, s.midDetailThres, s.absFlatThres,
                                      s.lutSigma,        s.gainPercent,    s.filterOrder};
        EXPECT_EQ(got, (std::vector<int>{c.high, c.mid, c.flat, c.sigma, c.gainPercent, c.order}))
            << "strength " << c.strength << " at " << c.width << "x" << c.height;
        // These two are expected to be the same whatever the strength and size.
        EXPECT_EQ(s.sectorThirdFlatnessThres, 78);
        EXPECT_EQ(s.classifyThresholds.edgedBlocksCountDev, 4.0f);
    }
}

// Strengths 0 and -1 turn the range weights and the second pass off and keep the rest.
TEST(MnrSettingsTable, StrengthZeroAndMinusOneKeepTheOtherFields) {
    for (const int strength : {0, -1}) {
        MnrSettings s{};
        MnrDeriveSettings(0.68f, 1920, 1080, &s);
        // Derives into the same struct a second time. The values checked below, 39 and 43, are
        // therefore those of strength 68 left over from the first call; a struct that had only
        // seen strength 0 would not show that they are kept.
        MnrDeriveSettings(static_cast<float>(strength) / 100.0f, 1920, 1080, &s);
        EXPECT_EQ(s.lutSigma, 0);
        EXPECT_EQ(s.filterOrder, 0);
        EXPECT_EQ(s.highDetailThres, 39);
        EXPECT_EQ(s.gainPercent, 43);
        float lut[MNR_REMOVAL_LUT_SIZE];
        MnrFillLut(s, lut);
        // The first 32 entries are the range weights, indexed by difference. At zero sigma even
        // difference 0 weighs nothing, while the first entry of the first-pass weights stays 1.
        for (int d = 0; d < 32; ++d) EXPECT_EQ(lut[d], 0.0f) << d;
        EXPECT_EQ(lut[MNR_LUT_FIRST_PASS_OFFSET], 1.0f);
    }
    MnrSettings s{};
    MnrDeriveSettings(0.68f, 1920, 1080, &s);
    float lut[MNR_REMOVAL_LUT_SIZE];
    MnrFillLut(s, lut);
    // With the sigma of strength 68 the range weights start at exactly 1, fall strictly with each
    // step and reach exactly 0 at the last difference, 31.
    EXPECT_EQ(lut[0], 1.0f);
    EXPECT_EQ(lut[31], 0.0f);
    for (int d = 1; d < 32; ++d) EXPECT_LT(lut[d], lut[d - 1]) << d;
    EXPECT_EQ(lut[MNR_LUT_FIRST_PASS_OFFSET + 10], s.firstPassWeights[4]);
    EXPECT_EQ(lut[MNR_LUT_SECOND_PASS_OFFSET + 10], s.secondPassWeights[0]);
}

// On the fake device: the 256-byte LUT goes up once for frames of one
// strength; a new strength changes it from the frame after the next.
class MnrFilterUploads : public FakeDeviceTest {
protected:
    // The 256-byte uploads so far.
    int LutUploads() {
        // An upload is recognised by its size alone, so another 256-byte buffer upload added to
        // the filter would be counted here too.
        int n = 0;
        for (const qor::qor_size size : Compute().bufferUploads) n += size == 256;
        return n;
    }
};

TEST_F(MnrFilterUploads, TheLutIsSentOnlyWhenItChanges) {
    FilterHarness<MosquitoNoiseFilter> h(device.get(), "MosquitoNoiseReduction");
    OxaPropertyStorageImpl context;
    auto frame = NewNv12Frame(device.get(), OxaFrameType::Progressive, 64, 32);
    // Running totals after each frame, not uploads per frame. The strength changes just before
    // frame 2, which still runs with the old LUT; frame 3 sends the new one, raising the total
    // from 1 to 2, and frame 4 has nothing to send.
    const std::vector<int> expected = {1, 1, 1, 2, 2};
    for (std::size_t f = 0; f < expected.size(); ++f) {
        if (f == 2) {
            ASSERT_EQ(h.filter.SetProperty(L"MosquitoNoiseReductionStrength", oxa_int32{75}), OxaResult::Ok);
        }
        ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok) << f;
        EXPECT_EQ(LutUploads(), expected[f]) << "after frame " << f;
    }
}

// A LUT whose upload failed goes up again with the next frame.
TEST_F(MnrFilterUploads, AFailedLutUploadIsRepeated) {
    FilterHarness<MosquitoNoiseFilter> h(device.get(), "MosquitoNoiseReduction");
    OxaPropertyStorageImpl context;
    auto frame = NewNv12Frame(device.get(), OxaFrameType::Progressive, 64, 32);
    ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
    ASSERT_EQ(h.filter.SetProperty(L"MosquitoNoiseReductionStrength", oxa_int32{30}), OxaResult::Ok);
    // This frame still uses the old strength. The LUT for 30 is due with the next one, which is
    // why the failure is armed only after this call.
    ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
    // Makes just one upload fail, so the retry in the last frame can succeed.
    Compute().bufferUploadFailures = 1;
    TraceCapture traces;
    EXPECT_NE(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
    EXPECT_TRUE(traces.Contains(L"UpdateLut(&m_settings)"));
    // The fake records the failed attempt as well: one upload from the first frame and the one
    // that failed. The total of 3 below is therefore the repeat.
    EXPECT_EQ(LutUploads(), 2);
    ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
    EXPECT_EQ(LutUploads(), 3);
}

// Flat areas of a few levels, sharp edges, a textured corner and a little noise.
Bytes RingingLuma(int width, int height, unsigned seed) {
    // The raw generator output is used with a remainder, not a distribution. The standard fixes
    // the sequence of mt19937 for a given seed, so the picture doesn't depend on the library in
    // use.
    std::mt19937 random(seed);
    Bytes luma(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // One of three levels, 30, 100 or 170, plus noise from -3 to 3: a remainder of 0 gives
            // -3 and one of 6 gives 3.
            int v = (x * 3 / width) * 70 + 30 + static_cast<int>(random() % 7) - 3;
            // Bright bars fill the first 6 rows of every 24 and the first 12 columns of every 16,
            // so they have both horizontal and vertical edges. The texture comes after and
            // overwrites them where the two meet.
            if ((y / 6) % 4 == 0 && x % 16 < 12) v = 230;
            if (x > width * 2 / 3 && y > height / 2) v = 60 + static_cast<int>(random() % 120);
            luma[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    return luma;
}

class MnrFilter : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // The luma of each frame out of one filter; cpu selects every CPU unit.
    std::vector<Bytes> Run(const std::vector<Bytes>& frames, int width, int height, bool inPlace, bool cpu,
                           const std::vector<std::pair<const wchar_t*, OxaVariant>>& settings = {}) {
        // Each call has its own filter, so its first frame starts without any history, while the
        // frames within one call share the filter and build that history up.
        FilterHarness<MosquitoNoiseFilter> h(device, "MosquitoNoiseReduction");
        for (const wchar_t* unit : {L"MNPixelClassify", L"MNBlockClassify", L"MNSectorClassify", L"MNMaximum",
                                    L"MNRemove"})
            EXPECT_EQ(h.filter.SetProperty(unit, oxa_int32{cpu ? 1 : 0}), OxaResult::Ok);
        // Applied before the first frame, so these settings already hold for it. A change between
        // frames needs a loop of its own, as in the test of late strength changes.
        for (const auto& [name, value] : settings) EXPECT_EQ(h.filter.SetPropertyVariant(name, value), OxaResult::Ok);
        OxaPropertyStorageImpl context;
        std::vector<Bytes> out;
        for (const Bytes& luma : frames) {
            auto src = NewNv12Frame(device, OxaFrameType::Progressive, width, height);
            auto dst = NewNv12Frame(device, OxaFrameType::Progressive, width, height);
            WritePlane(src->GetPlane(OxaPlaneId::PlaneY), luma);
            // Out of place the result is read from dst; in place the source frame is also the
            // target and dst stays unused.
            OxaFrameImpl* target = inPlace ? src.get() : dst.get();
            EXPECT_EQ(h.filter.Process(&context, src.get(), target), OxaResult::Ok);
            out.push_back(ReadPlane(target->GetPlane(OxaPlaneId::PlaneY)));
        }
        return out;
    }
    OxaDeviceImpl* device = nullptr;
};

TEST_F(MnrFilter, CLAndCPUInPlaceAndApartGiveTheSameBytes) {
    const struct {
        int width, height, strength;
    } cases[] = {{70, 38, 68}, {37, 21, 100}, {130, 18, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " strength " +
                     std::to_string(c.strength));
        const std::vector<Bytes> frames = {RingingLuma(c.width, c.height, 1), RingingLuma(c.width, c.height, 2),
                                           RingingLuma(c.width, c.height, 3)};
        const std::vector<std::pair<const wchar_t*, OxaVariant>> strength = {
            {L"MosquitoNoiseReductionStrength", OxaVariant(oxa_int32{c.strength})}};
        const std::vector<Bytes> reference = Run(frames, c.width, c.height, false, false, strength);
        // Guards the comparisons below: if the filter passed the frames through, all four variants
        // would agree without any filtering having been compared.
        for (std::size_t f = 0; f < frames.size(); ++f) EXPECT_NE(reference[f], frames[f]) << f;
        EXPECT_EQ(Run(frames, c.width, c.height, true, false, strength), reference) << "CL in place";
        EXPECT_EQ(Run(frames, c.width, c.height, false, true, strength), reference) << "CPU";
        EXPECT_EQ(Run(frames, c.width, c.height, true, true, strength), reference) << "CPU in place";
    }
}

// The strength set before the first frame applies to it: 0 and -1 pass every
// frame, 100 filters frame 0 otherwise than the default 68; a change after it
// takes effect one frame late.
TEST_F(MnrFilter, TheStrengthSetBeforeTheFirstFrameShapesItALaterOneTheFrameAfter) {
    const std::vector<Bytes> frames = {RingingLuma(96, 48, 4), RingingLuma(96, 48, 5), RingingLuma(96, 48, 6)};
    for (const int strength : {0, -1}) {
        SCOPED_TRACE(strength);
        // The in-place flag depends on the strength, so 0 is tried in place and -1 with a separate
        // target.
        EXPECT_EQ(Run(frames, 96, 48, strength == 0, false,
                      {{L"MosquitoNoiseReductionStrength", OxaVariant(oxa_int32{strength})}}),
                  frames);
    }
    const std::vector<Bytes> byDefault = Run(frames, 96, 48, false, false);
    EXPECT_NE(byDefault[0], frames[0]);
    EXPECT_NE(Run(frames, 96, 48, false, false, {{L"MosquitoNoiseReductionStrength", OxaVariant(oxa_int32{100})}})[0],
              byDefault[0]);

    // Run sets its properties before the first frame only, so this part drives the filter by hand.
    FilterHarness<MosquitoNoiseFilter> h(device, "MosquitoNoiseReduction");
    OxaPropertyStorageImpl context;
    std::vector<Bytes> out;
    for (const Bytes& luma : frames) {
        auto frame = NewNv12Frame(device, OxaFrameType::Progressive, 96, 48);
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), luma);
        ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
        out.push_back(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneY)));
        // Set after each frame, but only the first call changes the value. It comes after frame 0,
        // so frame 1 still matches the default run and frame 2 is the first to pass unchanged.
        ASSERT_EQ(h.filter.SetProperty(L"MosquitoNoiseReductionStrength", oxa_int32{0}), OxaResult::Ok);
    }
    EXPECT_EQ(out[0], byDefault[0]);
    EXPECT_EQ(out[1], byDefault[1]);
    EXPECT_EQ(out[2], frames[2]);
}

// A histogram launch that fails leaves the frame to be processed without
// the adjustment (the removal still runs) and is returned at the end.
TEST_F(MnrFilterUploads, AFailedAnalysisIsReturnedAfterTheFrameIsProcessed) {
    FilterHarness<MosquitoNoiseFilter> h(device.get(), "MosquitoNoiseReduction");
    ASSERT_EQ(h.filter.SetProperty(L"Synth_detection", oxa_int32{1}), OxaResult::Ok);
    OxaPropertyStorageImpl context;
    auto frame = NewNv12Frame(device.get(), OxaFrameType::Progressive, 64, 32);
    // A first frame without failures comes before the kernel lookups, which are expected to find
    // both kernels, and before the removal count is taken.
    ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
    FakeKernel* histogram = FrameworkKernel(OXA_KERNEL_ID(DCHistogram));
    FakeKernel* removal = FrameworkKernel(OXA_KERNEL_ID(MNR_Remove));
    ASSERT_NE(histogram, nullptr);
    ASSERT_NE(removal, nullptr);
    histogram->executeResult = qor::QOR_FAIL;
    // Taken just before the failing frame, so the check at the end shows that this very frame ran
    // the removal once although Process returned Fail.
    const int removals = removal->executions;
    TraceCapture traces;
    EXPECT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Fail);
    EXPECT_TRUE(traces.Contains(L"ComputeHistogram(pSurface, pDevice)"));
    EXPECT_EQ(removal->executions, removals + 1);
}

// A flat frame classifies no block; with the synthetic analysis on its ratio
// is 0 and the frame passes unchanged.
TEST_F(MnrFilter, AFlatFramePassesUnchangedWithSyntheticDetectionOn) {
    // Three frames, so that later frames, which have earlier histograms behind them, are covered
    // as well as the first.
    const std::vector<Bytes> frames(3, Bytes(64 * 32, 90));
    for (const int mode : {1, 2})
        EXPECT_EQ(Run(frames, 64, 32, true, false, {{L"Synth_detection", OxaVariant(oxa_int32{mode})}}), frames) << mode;
}

// With adaptive filtration off the output depends on the frame alone: after a
// change of size (the width alone too) each frame comes out as from a fresh filter.
TEST_F(MnrFilter, MapsFollowAChangeOfSize) {
    const std::vector<std::pair<const wchar_t*, OxaVariant>> fixed = {{L"AdaptiveFiltration", OxaVariant(false)}};
    FilterHarness<MosquitoNoiseFilter> h(device, "MosquitoNoiseReduction");
    ASSERT_EQ(h.filter.SetProperty(L"AdaptiveFiltration", false), OxaResult::Ok);
    OxaPropertyStorageImpl context;
    const struct {
        // The steps change the width alone, then both dimensions twice, and finally return to the
        // first size, which would show maps or strides left over from the larger frames between.
        int width, height;
    } sizes[] = {{64, 32}, {60, 32}, {64, 41}, {130, 20}, {64, 32}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const Bytes luma = RingingLuma(s.width, s.height, 7);
        auto src = NewNv12Frame(device, OxaFrameType::Progressive, s.width, s.height);
        WritePlane(src->GetPlane(OxaPlaneId::PlaneY), luma);
        ASSERT_EQ(h.filter.Process(&context, src.get(), src.get()), OxaResult::Ok);
        // The expected bytes come from a new filter writing to a separate frame, while h works in
        // place. The comparison therefore also relies on both ways giving the same bytes, which a
        // test above checks.
        EXPECT_EQ(ReadPlane(src->GetPlane(OxaPlaneId::PlaneY)), Run({luma}, s.width, s.height, false, false, fixed)[0]);
    }
}

TEST_F(MnrFilter, BadCallsAreRefusedWithTheirTexts) {
    FilterHarness<MosquitoNoiseFilter> h(device, "MosquitoNoiseReduction");
    OxaPropertyStorageImpl context;
    auto frame = NewNv12Frame(device, OxaFrameType::Progressive, 16, 8);
    // Unlike the other frames, this one is constructed directly and not through NewNv12Frame. It
    // is not null, so it gets past the frame check and is refused with a different result,
    // InvalidPointer.
    OxaFrameImpl empty(OxaFrameFormat::NV12, OxaFrameType::Progressive, 16, 8);
    TraceCapture traces;
    EXPECT_EQ(h.filter.Process(&context, nullptr, frame.get()), OxaResult::InvalidArgument);
    EXPECT_EQ(h.filter.Process(&context, &empty, frame.get()), OxaResult::InvalidPointer);
    EXPECT_EQ(h.filter.NegotiateInput(nullptr), OxaResult::InvalidPointer);
    EXPECT_EQ(h.filter.NegotiateOutput(nullptr, nullptr), OxaResult::InvalidPointer);
    // The texts belong to the null source frame, NegotiateInput and NegotiateOutput, in that
    // order. For the empty frame only the result is checked.
    for (const wchar_t* text : {L"(pSrcFrame != 0 && pDstFrame != 0) failed", L"(pInMeta != 0) failed",
                                L"(pInMeta != 0 && pOutMeta != 0) failed"})
        EXPECT_TRUE(traces.Contains(text));
}

struct HistogramCase {
    const char* name;
    std::vector<std::pair<int, unsigned>> bins;  // (bin, count); the rest 0
    unsigned synthetic;
};

TEST(MnrSyntheticAnalyzer, NarrowSeparatedPeaksLookSynthetic) {
    // Two spikes one bin wide count as synthetic. The other cases each break one condition: a
    // single peak, peaks 4 and 3 bins wide, and peaks that lie only in the low bins.
    const HistogramCase cases[] = {
        {"two spikes", {{40, 500}, {200, 700}}, 1},
        {"one spike", {{40, 500}}, 0},
        {"two wide hills", {{40, 500}, {41, 500}, {42, 500}, {43, 500}, {200, 500}, {201, 500}, {202, 500}}, 0},
        {"spikes below bin 17 only", {{5, 500}, {10, 500}}, 0},
    };
    for (const HistogramCase& c : cases) {
        // Cleared for each case, so counts from the previous one can't leak in.
        oxa_uint32 bins[HistogramBinsCount] = {};
        for (const auto& [bin, count] : c.bins) bins[bin] = count;
        EXPECT_EQ(MNRSynthethicAnalyzer::LooksSynthetic(bins), c.synthetic) << c.name;
    }
}

// A picture of two levels: the first frame only computes, then each frame
// adds a quarter.
TEST_F(MnrFilter, TheAnalyzerCountsTheLastFourHistograms) {
    auto frame = NewNv12Frame(device, OxaFrameType::Progressive, 64, 32);
    Bytes luma(64 * 32);
    // Gives each row 20 pixels of 40 and 44 of 200, so the histogram has just two spikes, 640 and
    // 1408 pixels over the 32 rows, much like the "two spikes" case above.
    for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = (i % 64) < 20 ? 40 : 200;
    WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), luma);
    MNRSynthethicAnalyzer analyzer;
    // The first call is expected to leave r at its initial -1. Calls two to five then add a
    // quarter each, as one more of the last four histograms looks synthetic, and the sixth stays
    // at 1 because only four are counted.
    const std::vector<float> expected = {-1.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (const float e : expected) {
        // Reset before each call, so a value left by the previous call can't pass for a new
        // result.
        float r = -1.0f;
        ASSERT_EQ(analyzer.Analyze(frame.get(), device, &r), OxaResult::Ok);
        EXPECT_EQ(r, e);
    }
}

}  // namespace
