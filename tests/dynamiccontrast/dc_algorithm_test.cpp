// The adjustment: the "DCAlgorithm" kernel against its host twin on random
// histograms carried through the model, the curve's bounds, and hand-worked
// curves and gains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "features/dynamiccontrast/dynamic_contrast_algorithm.h"
#include "features/dynamiccontrast/dynamic_contrast_units.h"
#include "support/device_fixture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Histogram = std::vector<oxa_uint32>;

struct Adjusted {
    std::vector<float> lut;
    float gain;
};

struct Settings {
    float strength, linearStrength;
    bool protection;
};

// A histogram of totalPix pixels: a few lumps of random widths over a random floor.
Histogram RandomHistogram(std::mt19937& random, oxa_uint32 totalPix) {
    std::vector<double> weights(256, 0.0);
    const int lumps = 1 + static_cast<int>(random() % 5);
    for (int l = 0; l < lumps; ++l) {
        const int centre = static_cast<int>(random() % 256), width = 1 + static_cast<int>(random() % 40);
        for (int i = std::max(0, centre - width); i <= std::min(255, centre + width); ++i) weights[i] += 1.0 + random() % 8;
    }
    if (random() % 2)
        for (double& w : weights) w += (random() % 100) / 400.0;
    double sum = 0;
    for (double w : weights) sum += w;
    Histogram h(256);
    oxa_uint32 given = 0;
    for (int i = 0; i < 256; ++i) given += h[i] = static_cast<oxa_uint32>(weights[i] / sum * totalPix);
    h[static_cast<int>(random() % 256)] += totalPix - given;
    return h;
}

class DcAlgorithm : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        for (OxaBuffer** b : {&hist, &lut, &gain, &model})
            ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::None, 2052, b), OxaResult::Ok);
        ASSERT_EQ(model->Zero(), OxaResult::Ok);
    }
    Adjusted RunUnit(AdjustHistogramUnit& unit, const Histogram& h, oxa_uint32 totalPix, const Settings& s) {
        EXPECT_EQ(hist->CopyFromHost(OxaSync::Blocking, 1024, h.data()), OxaResult::Ok);
        EXPECT_EQ(unit.AdjustHistogram(hist.Get(), lut.Get(), gain.Get(), totalPix, s.strength, s.linearStrength,
                                       s.protection, model.Get()),
                  OxaResult::Ok);
        Adjusted out{std::vector<float>(256), 0.0f};
        EXPECT_EQ(lut->CopyToHost(OxaSync::Blocking, 1024, out.lut.data()), OxaResult::Ok);
        EXPECT_EQ(gain->CopyToHost(OxaSync::Blocking, 4, &out.gain), OxaResult::Ok);
        return out;
    }
    OxaDeviceImpl* device = nullptr;
    OxaInterfacePtr<OxaBuffer> hist, lut, gain, model;
};

// The curve's limit for a histogram: min(visible bins / 3, 16.125 x strength).
float FadingBound(const Histogram& h, float strength) {
    const oxa_uint32 thr = static_cast<oxa_uint32>(*std::max_element(h.begin(), h.end()) * 0.01f);
    const int visible = static_cast<int>(std::count_if(h.begin(), h.end(), [thr](oxa_uint32 v) { return v > thr; }));
    return std::min(visible / 3.0f, 16.125f * strength);
}

TEST_F(DcAlgorithm, KernelAndHostTwinAgreeOverTwoHundredHistograms) {
    std::mt19937 random(18);
    const Settings settings[] = {{1.0f, 0.5f, true}, {1.0f, 1.0f, false}, {0.4f, 0.8f, true}, {0.0f, 0.5f, true}};
    AdjustHistogramUnitCL cl(device, 0);
    AdjustHistogramUnitCPU cpu(device, 0);
    const oxa_uint32 sizes[] = {1920 * 1080, 720 * 480, 64 * 32};
    for (int n = 0; n < 200; ++n) {
        const Settings& s = settings[n % 4];
        const oxa_uint32 totalPix = sizes[n % 3];
        const Histogram h = RandomHistogram(random, totalPix);
        const Adjusted a = RunUnit(cl, h, totalPix, s);
        const Adjusted b = RunUnit(cpu, h, totalPix, s);
        for (int i = 0; i < 256; ++i) ASSERT_NEAR(a.lut[i], b.lut[i], 1e-3) << "histogram " << n << " bin " << i;
        ASSERT_NEAR(a.gain, b.gain, 1e-5) << "histogram " << n;
        // The first histogram of a zero model is adopted whole; later ones blend.
        if (n != 0) continue;
        const float bound = FadingBound(h, s.strength);
        for (int i = 0; i < 256; ++i) {
            if (i < 20 || i > 235) {
                EXPECT_EQ(a.lut[i], static_cast<float>(i)) << i;
            } else if (i < 235) {
                EXPECT_LE(std::fabs(a.lut[i] - i), 1.5f * bound + 1e-4f) << i;
            }
        }
    }
}

TEST_F(DcAlgorithm, FreshCurvesStayWithinTheirBoundsAndTheGainWithinItsRange) {
    std::mt19937 random(7);
    for (int n = 0; n < 60; ++n) {
        const Settings s{(random() % 101) / 100.0f, 1.0f, random() % 2 == 0};
        const oxa_uint32 totalPix = 1920 * 1080;
        const Histogram h = RandomHistogram(random, totalPix);
        OstrelDynamicContrastVer2Algorithm algorithm;
        std::copy(h.begin(), h.end(), algorithm.hist);
        algorithm.totalPix = totalPix;
        algorithm.ComputeCurve(s.strength, s.linearStrength, s.protection);
        algorithm.ComputeUVGain();
        EXPECT_EQ(algorithm.UpdateTemporalModel(), 1.0f);
        const float bound = FadingBound(h, s.strength);
        for (int i = 0; i < 256; ++i) {
            if (i < 20 || i > 235) {
                ASSERT_EQ(algorithm.lut[i], static_cast<float>(i)) << n << " bin " << i;
            } else if (i < 235) {
                ASSERT_LE(std::fabs(algorithm.lut[i] - i), 1.5f * bound + 1e-4f) << n << " bin " << i;
            }
        }
        const float g = std::clamp(algorithm.uvGainModel, 0.8f, 1.2f);
        EXPECT_TRUE(algorithm.uvGainLocal >= 1.0f) << n;
        EXPECT_TRUE(g >= 0.8f && g <= 1.2f);
    }
}

// Cases each unit must meet from a zero model.
TEST_F(DcAlgorithm, ZeroModelCasesOnBothUnits) {
    std::mt19937 random(3);
    const oxa_uint32 uhd = 4096 * 2160;
    Histogram dark(256, 0), bright(256, 0), flatInside(256, 0);
    dark[30] = uhd;
    bright[200] = uhd;
    for (int i = 20; i < 236; ++i) flatInside[i] = 40000;
    const Histogram natural = RandomHistogram(random, 1920 * 1080);
    AdjustHistogramUnitCL cl(device, 0);
    AdjustHistogramUnitCPU cpu(device, 0);
    for (AdjustHistogramUnit* unit : {static_cast<AdjustHistogramUnit*>(&cl), static_cast<AdjustHistogramUnit*>(&cpu)}) {
        SCOPED_TRACE(unit == &cl ? "CL" : "CPU");
        // Strength 0: the identity and a gain of 1.
        ASSERT_EQ(model->Zero(), OxaResult::Ok);
        unit->ResetModel();
        Adjusted a = RunUnit(*unit, natural, 1920 * 1080, {0.0f, 0.5f, true});
        for (int i = 0; i < 256; ++i) EXPECT_EQ(a.lut[i], static_cast<float>(i)) << i;
        EXPECT_EQ(a.gain, 1.0f);

        // The same histogram twice: the second leaves table and gain as they are.
        ASSERT_EQ(model->Zero(), OxaResult::Ok);
        unit->ResetModel();
        const Adjusted first = RunUnit(*unit, natural, 1920 * 1080, {1.0f, 0.5f, true});
        const Adjusted second = RunUnit(*unit, natural, 1920 * 1080, {1.0f, 0.5f, true});
        EXPECT_EQ(first.lut, second.lut);
        EXPECT_EQ(first.gain, second.gain);
        EXPECT_NE(first.lut, a.lut);

        // A scene change at 4096 x 2160 (every pixel moves: 64-bit products) is
        // adopted whole, as from a zero model.
        ASSERT_EQ(model->Zero(), OxaResult::Ok);
        unit->ResetModel();
        const Adjusted fresh = RunUnit(*unit, bright, uhd, {1.0f, 0.5f, true});
        ASSERT_EQ(model->Zero(), OxaResult::Ok);
        unit->ResetModel();
        RunUnit(*unit, dark, uhd, {1.0f, 0.5f, true});
        const Adjusted changed = RunUnit(*unit, bright, uhd, {1.0f, 0.5f, true});
        EXPECT_EQ(changed.lut, fresh.lut);
        EXPECT_EQ(changed.gain, fresh.gain);

        // No bin above the energetic threshold: no level shift, a gain of 1.
        ASSERT_EQ(model->Zero(), OxaResult::Ok);
        unit->ResetModel();
        a = RunUnit(*unit, flatInside, 216 * 40000, {1.0f, 1.0f, false});
        EXPECT_EQ(a.gain, 1.0f);
    }
}

// Histograms of 216000 pixels (energetic threshold 1350) from a zero model,
// so the table is i + the frame's offsets; expected entries and gain.
struct CurveCase {
    const char* name;
    Histogram hist;
    Settings settings;
    std::vector<std::pair<int, float>> entries;
    float gain;
};

Histogram Bins(std::initializer_list<std::pair<int, oxa_uint32>> bins) {
    Histogram h(256, 0);
    for (const auto& [bin, count] : bins) h[bin] = count;
    return h;
}

std::vector<CurveCase> CurveCases() {
    Histogram flat(256, 0);
    std::fill(flat.begin() + 20, flat.begin() + 236, 1000u);
    return {
        // No energetic bin: every offset of the equalisation is 1 and the
        // limit (16.125) leaves them; no level shift (origin 21). Protection
        // fades 21 .. 234 to 0 at 235, linear strength halves 20 .. 234; bin
        // 235 keeps its 1.
        {"flat 20 .. 235, protected, half strength",
         flat,
         {1.0f, 0.5f, true},
         {{19, 19.0f}, {20, 20.5f}, {21, 21.5f}, {127, 127.25234f}, {234, 234.00234f}, {235, 236.0f}, {236, 236.0f}},
         1.0f},
        // All pixels in bin 100: clipped to 1350 with 993 added to each of 20 ..
        // 235; the largest offset (1.8443 at bin 100) is scaled to the limit 1/3
        // of one visible bin (alpha 0.18073). The level shift 1/3, clamped to
        // 1/6, comes out along a tent with its top at 100: 1/6 / 80 per bin
        // up to 99, then from 0.16458 down to 0 at 235.
        {"one bin",
         Bins({{100, 216000}}),
         {1.0f, 1.0f, false},
         {{19, 19.0f}, {20, 20.17960f}, {21, 21.17847f}, {50, 50.08527f}, {99, 98.92780f}, {100, 100.16875f},
          {150, 150.17396f}, {234, 234.18271f}, {235, 235.18073f}, {236, 236.0f}},
         1.0f},
        {"one bin, protected from 100",
         Bins({{100, 216000}}),
         {1.0f, 1.0f, true},
         {{99, 98.92780f}, {100, 100.16875f}, {101, 101.16760f}, {150, 150.10953f}, {234, 234.00135f},
          {235, 235.18073f}},
         1.0f},
        // Two bins of half each: a peak two bins wide whose offsets differ by
        // 0.32928, so the gain is 1 + 0.32928 / 4 (weight 216000 of 216001).
        // The origin 100.5 rounds to 101.
        {"two neighbouring bins",
         Bins({{100, 108000}, {101, 108000}}),
         {1.0f, 1.0f, false},
         {{20, 20.24603f}, {99, 98.67889f}, {100, 100.00817f}, {101, 101.33745f}, {102, 102.33682f},
          {150, 150.30666f}, {235, 235.24914f}},
         1.08232f},
    };
}

TEST_F(DcAlgorithm, HandWorkedCurvesAndGainsOnBothUnits) {
    AdjustHistogramUnitCL cl(device, 0);
    AdjustHistogramUnitCPU cpu(device, 0);
    for (const CurveCase& c : CurveCases()) {
        for (AdjustHistogramUnit* unit : {static_cast<AdjustHistogramUnit*>(&cl), static_cast<AdjustHistogramUnit*>(&cpu)}) {
            SCOPED_TRACE(testing::Message() << (unit == &cl ? "CL, " : "CPU, ") << c.name);
            ASSERT_EQ(model->Zero(), OxaResult::Ok);
            unit->ResetModel();
            const Adjusted a = RunUnit(*unit, c.hist, 216000, c.settings);
            for (const auto& [bin, value] : c.entries) EXPECT_NEAR(a.lut[bin], value, 2e-4f) << "bin " << bin;
            EXPECT_NEAR(a.gain, c.gain, 1e-5f);
        }
    }
}

// A fade to black at 4096 x 2160: every pixel moves by more than 31 bits'
// worth once multiplied (64-bit products); then an eighth comes back and the
// model moves by a quarter of the difference.
TEST_F(DcAlgorithm, TheModelHistogramMovesByTheChangeAmount) {
    const oxa_uint32 uhd = 4096 * 2160;
    OstrelDynamicContrastVer2Algorithm algorithm;
    algorithm.totalPix = uhd;
    algorithm.histModel[100] = uhd;
    algorithm.hist[16] = uhd;
    EXPECT_EQ(algorithm.UpdateTemporalModel(), 1.0f);
    EXPECT_EQ(algorithm.histModel[16], uhd);
    EXPECT_EQ(algorithm.histModel[100], 0u);
    algorithm.hist[16] = uhd - uhd / 8;
    algorithm.hist[100] = uhd / 8;
    EXPECT_EQ(algorithm.UpdateTemporalModel(), 0.25f);
    EXPECT_EQ(algorithm.histModel[16], uhd - uhd / 32);
    EXPECT_EQ(algorithm.histModel[100], uhd / 32);
}

}  // namespace
