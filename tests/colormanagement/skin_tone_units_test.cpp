// The skin-tone units: what the histograms count (the skin ranges' bounds),
// the normalisation, the fit's accumulation by alpha squared and its error
// for a weak hue peak, and the correction table's bounds over every chroma
// pair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "features/colormanagement/skin_tone_units.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kPi = 3.14159265358979;

class SkinToneUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    template <class T>
    OxaInterfacePtr<OxaBuffer> NewBuffer(const std::vector<T>& v) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::None, v.size() * sizeof(T), &buffer), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, v.size() * sizeof(T), v.data()), OxaResult::Ok);
        return buffer;
    }
    template <class T>
    std::vector<T> Read(OxaBuffer* b, size_t n) {
        std::vector<T> v(n);
        EXPECT_EQ(b->CopyToHost(OxaSync::Blocking, n * sizeof(T), v.data()), OxaResult::Ok);
        return v;
    }
    // The raw histograms of a 32 x 16 frame of one luma and chroma pair.
    std::vector<oxa_uint32> Histogram(std::uint8_t y, std::uint8_t u, std::uint8_t v) {
        Bytes uv(256);
        for (size_t k = 0; k < uv.size(); k += 2) {
            uv[k] = u;
            uv[k + 1] = v;
        }
        OxaInterfacePtr<OxaImage> planeY = NewPlaneWith(device, 32, 16, Bytes(512, y));
        OxaInterfacePtr<OxaImage> planeUV = NewPlaneWith(device, 16, 8, uv, OxaChannelOrder::RG);
        OxaInterfacePtr<OxaBuffer> hist = NewBuffer(std::vector<oxa_uint32>(768, 0));
        SkinToneCalcHistCL unit(device, 0);
        EXPECT_EQ(unit.CalcHist(planeUV.Get(), planeY.Get(), hist.Get(), 0, 32 / 4 * 4 / 2, 0, 8), OxaResult::Ok);
        return Read<oxa_uint32>(hist.Get(), 768);
    }
    // The fit's buffers after one FindGauss from the initial records, scale factor 1.
    struct Fit {
        OxaInterfacePtr<OxaBuffer> hist, hueAcc, satAcc, smoothed, lumaFactor, hue, sat;
    };
    Fit FindGauss(const std::vector<oxa_uint16>& hist, const std::vector<float>& accumulatedHue) {
        Fit f{NewBuffer(hist),
              NewBuffer(accumulatedHue),
              NewBuffer(std::vector<float>(256, 0.0f)),
              NewBuffer(std::vector<float>(256, 0.0f)),
              NewBuffer(std::vector<float>{1.0f}),
              NewBuffer(std::vector<float>{128, 0, 0, 0.5f}),
              NewBuffer(std::vector<float>{0, 0, 0, 0.5f})};
        SkinToneFindGaussCL unit(device, 0);
        EXPECT_EQ(unit.FindGauss(f.hist.Get(), f.hueAcc.Get(), f.satAcc.Get(), f.smoothed.Get(), 1, 128.0f, 1.0f,
                                 f.lumaFactor.Get(), f.hue.Get(), f.sat.Get()),
                  OxaResult::Ok);
        return f;
    }
    OxaDeviceImpl* device = nullptr;
};

TEST_F(SkinToneUnits, HistogramsCountOnlySkinRangeSamples) {
    struct Case {
        std::uint8_t y, u, v;
        int hueBin, satBin, lumaBin;  // -1: nothing there
    } const cases[] = {
        {120, 128, 128, -1, 0, -1},     // grey: radius 0 counts in saturation only
        {120, 108, 168, 116, 44, 120},  // hue 116.6, radius 44.7
        {72, 108, 168, -1, -1, -1},     // luma at the bound
        {184, 108, 168, -1, -1, -1},
        {120, 40, 220, -1, -1, -1},     // hue 133.7 but radius 127: saturation only
        // Just outside and inside the skin hues 105 .. 149 and radii 22 .. 48.
        {120, 118, 166, 104, -1, -1},   // hue 104.74, radius 39.29: the hue bin only
        {120, 118, 165, 105, 38, 120},  // hue 105.12, radius 38.33
        {120, 88, 152, 149, -1, -1},    // hue 149.04, radius 46.65: the hue bin only
        {120, 88, 153, 147, 47, 120},   // hue 147.99, radius 47.17
        {120, 117, 147, -1, 21, -1},    // hue 120.07, radius 21.95: saturation only
        {120, 116, 147, 122, 22, 120},  // hue 122.28, radius 22.47
        {120, 102, 168, 123, 47, 120},  // hue 123.02, radius 47.71
        {120, 101, 169, -1, 49, -1},    // hue 123.37, radius 49.09: saturation only
    };
    for (const Case& c : cases) {
        const std::vector<oxa_uint32> h = Histogram(c.y, c.u, c.v);
        std::vector<oxa_uint32> expected(768, 0);
        if (c.hueBin >= 0) expected[c.hueBin] = 128;
        if (c.satBin >= 0) expected[256 + c.satBin] = 128;
        if (c.lumaBin >= 0) expected[512 + c.lumaBin] = 128;
        if (c.u == 40) expected[256 + 127] = 128;
        if (c.u == 128) expected[256] = 0;  // hue 0 of a grey is outside the skin hues
        EXPECT_EQ(h, expected) << int(c.y) << " " << int(c.u) << "," << int(c.v);
    }
}

TEST_F(SkinToneUnits, NormalisationDividesClearsAndFindsTheLumaCentre) {
    std::vector<oxa_uint32> raw(768, 0);
    raw[5] = 80;
    raw[200] = 17;
    raw[256 + 30] = 800007;
    raw[512 + 100] = 3;
    raw[512 + 110] = 1;
    OxaInterfacePtr<OxaBuffer> hist = NewBuffer(raw);
    OxaInterfacePtr<OxaBuffer> norm = NewBuffer(std::vector<oxa_uint16>(512, 0xBEEF));
    SkinToneNormalizeHistogramCL unit(device, 0);
    ASSERT_EQ(unit.NormalizeHistogram(hist.Get(), norm.Get(), 8), OxaResult::Ok);
    EXPECT_EQ(Read<oxa_uint32>(hist.Get(), 768), std::vector<oxa_uint32>(768, 0));
    const std::vector<oxa_uint16> n = Read<oxa_uint16>(norm.Get(), 512);
    EXPECT_EQ(n[5], 10);
    EXPECT_EQ(n[200], 2);
    EXPECT_EQ(n[256 + 30], 100000 & 0xFFFF);
    EXPECT_EQ(n[7], 0);
    float centre;
    std::memcpy(&centre, n.data(), 4);
    EXPECT_FLOAT_EQ(centre, (9.0f * 100 + 110) / 10.0f);
}

// The fit's accumulation on chosen histograms (scale factor 1): the hue and
// saturation accumulators, and the luma factor stored as 1, blend toward the
// frame's bins by alpha squared, alpha being the share of the hue mass that
// changed (bins 100 .. 109 here) held to 1 / 128 .. 1 and taken as 1 above
// 0.9. The frame's luma centre 184 gives a factor of 1.5; the zeroed buffer
// (centre 0) 0.5 + 72 / 112.
TEST_F(SkinToneUnits, TheAccumulatorsFollowTheFrameByAlphaSquared) {
    struct Case {
        const char* name;
        float accumulated;   // hue bins 100 .. 109 before
        oxa_uint16 frame;    // the frame's hue bins 100 .. 109
        float lumaCentre;
        float hueAfter, satAfter, lumaFactor;  // saturation bin 30 holds 80 in the frame, 0 before
    } const cases[] = {
        {"half the mass changed: 0.25", 50.0f, 100, 184.0f, 62.5f, 20.0f, 1.125f},
        {"0.95 changed: 1", 5.0f, 100, 184.0f, 100.0f, 80.0f, 1.5f},
        {"0.002 changed: (1 / 128) squared", 100.2f, 100, 184.0f, 100.2f - 0.2f / 16384, 80.0f / 16384,
         1.0f + 0.5f / 16384},
        {"zeroed buffer: 1", 50.0f, 0, 0.0f, 0.0f, 0.0f, 0.5f + 72.0f / 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<oxa_uint16> hist(512, 0);
        for (int b = 100; b < 110; ++b) hist[b] = c.frame;
        if (c.frame != 0) hist[256 + 30] = 80;
        std::memcpy(hist.data(), &c.lumaCentre, 4);
        std::vector<float> accHue(256, 0.0f);
        for (int b = 100; b < 110; ++b) accHue[b] = c.accumulated;
        const Fit fit = FindGauss(hist, accHue);
        const std::vector<float> hueAfter = Read<float>(fit.hueAcc.Get(), 256);
        for (int b = 100; b < 110; ++b) EXPECT_NEAR(hueAfter[b], c.hueAfter, 2e-5f) << "bin " << b;
        EXPECT_EQ(hueAfter[120], 0.0f);
        EXPECT_NEAR(Read<float>(fit.satAcc.Get(), 256)[30], c.satAfter, 2e-5f);
        EXPECT_NEAR(Read<float>(fit.lumaFactor.Get(), 1)[0], c.lumaFactor, 1e-6f);
    }
}

// A hue peak of amplitude 10 (below 20) beside a strong saturation peak: the
// fit's error hd becomes 1, so errHue is 0 and the table the kernel writes
// is the identity.
TEST_F(SkinToneUnits, AWeakHuePeakGivesErrorOneAndTheIdentityTable) {
    std::vector<oxa_uint16> hist(512, 0);
    for (int b = 2; b < 256; ++b)
        hist[b] = static_cast<oxa_uint16>(10 * std::exp(-(b - 120.0) * (b - 120.0) / 60.0));
    for (int b = 0; b < 256; ++b)
        hist[256 + b] = static_cast<oxa_uint16>(400 * std::exp(-(b - 35.0) * (b - 35.0) / 72.0));
    const float centre = 128.0f;
    std::memcpy(hist.data(), &centre, 4);
    const Fit fit = FindGauss(hist, std::vector<float>(256, 0.0f));
    const std::vector<float> hueModel = Read<float>(fit.hue.Get(), 4);
    const std::vector<float> satModel = Read<float>(fit.sat.Get(), 4);
    EXPECT_LT(hueModel[1], 20.0f);
    EXPECT_GT(satModel[1], 0.0f);
    EXPECT_EQ(hueModel[3], 1.0f);
    OxaInterfacePtr<OxaBuffer> lut = NewBuffer(Bytes(131072, 0xA5));
    SkinToneGenerateLUTCL table(device, 0);
    ASSERT_EQ(table.GenerateLUT(lut.Get(), fit.hist.Get(), 1, 512, 1.0f, fit.lumaFactor.Get(), fit.hue.Get(),
                                fit.sat.Get()),
              OxaResult::Ok);
    const Bytes t = Read<std::uint8_t>(lut.Get(), 131072);
    for (int e = 0; e < 65536; ++e) {
        ASSERT_EQ(t[2 * e], e >> 8) << e;
        ASSERT_EQ(t[2 * e + 1], e & 0xFF) << e;
    }
}

struct Model {
    std::vector<float> hue, sat;
};

TEST_F(SkinToneUnits, TheTableMovesHueAndRadiusWithinBoundsAndOnlyInTheWindow) {
    const Model models[] = {
        {{120, 400, 30, 0.3f}, {35, 400, 36, 0.2f}},
        {{140, 400, 52, 0.5f}, {45, 400, 24, 0.2f}},
    };
    for (const Model& m : models) {
        // Histograms shaped like the model, so that the fit counts as good.
        std::vector<oxa_uint16> hist(512, 0);
        for (int b = 2; b < 256; ++b)
            hist[b] = static_cast<oxa_uint16>(m.hue[1] * std::exp(-(b - m.hue[0]) * (b - m.hue[0]) / (2 * m.hue[2])));
        for (int b = 0; b < 256; ++b)
            hist[256 + b] =
                static_cast<oxa_uint16>(m.sat[1] * std::exp(-(b - m.sat[0]) * (b - m.sat[0]) / (2 * m.sat[2])));
        OxaInterfacePtr<OxaBuffer> lut = NewBuffer(Bytes(131072, 0));
        OxaInterfacePtr<OxaBuffer> h = NewBuffer(hist);
        OxaInterfacePtr<OxaBuffer> lf = NewBuffer(std::vector<float>{1.0f});
        OxaInterfacePtr<OxaBuffer> hue = NewBuffer(m.hue);
        OxaInterfacePtr<OxaBuffer> sat = NewBuffer(m.sat);
        SkinToneGenerateLUTCL unit(device, 0);
        ASSERT_EQ(unit.GenerateLUT(lut.Get(), h.Get(), 1, 512, 1.0f, lf.Get(), hue.Get(), sat.Get()), OxaResult::Ok);
        const Bytes t = Read<std::uint8_t>(lut.Get(), 131072);
        int moved = 0;
        for (int u = 0; u < 256; ++u)
            for (int v = 0; v < 256; ++v) {
                const int e = u * 256 + v;
                const double r = std::hypot(u - 128.0, v - 128.0);
                const double hueDeg = std::atan2(v - 128.0, u - 128.0) * 180 / kPi;
                const bool inWindow = std::fabs(hueDeg - m.hue[0]) < 1.2 * m.hue[2] + 0.01;
                if (!inWindow) {
                    ASSERT_EQ(t[2 * e], u);
                    ASSERT_EQ(t[2 * e + 1], v);
                    continue;
                }
                if (t[2 * e] == u && t[2 * e + 1] == v) continue;
                ++moved;
                const double r2 = std::hypot(t[2 * e] - 128.0, t[2 * e + 1] - 128.0);
                const double h2 = std::atan2(t[2 * e + 1] - 128.0, t[2 * e] - 128.0) * 180 / kPi;
                // Within one code value of a move of at most 10 degrees and 15 %.
                const double slack = std::sqrt(2.0);
                ASSERT_LE(std::fabs(r2 - r), 0.15 * r + slack) << u << "," << v;
                ASSERT_LE(std::fabs(h2 - hueDeg), 10.0 + std::asin(std::min(1.0, slack / r2)) * 180 / kPi)
                    << u << "," << v;
            }
        EXPECT_GT(moved, 50);
    }
}

TEST_F(SkinToneUnits, ZeroAmplitudesLeaveTheTableOrGiveTheIdentity) {
    struct Case {
        float ha, sa;
        bool written;
    } const cases[] = {{0, 0, false}, {0, 400, true}, {400, 0, true}};
    for (const Case& c : cases) {
        OxaInterfacePtr<OxaBuffer> lut = NewBuffer(Bytes(131072, 0xA5));
        OxaInterfacePtr<OxaBuffer> h = NewBuffer(std::vector<oxa_uint16>(512, 50));
        OxaInterfacePtr<OxaBuffer> lf = NewBuffer(std::vector<float>{1.0f});
        OxaInterfacePtr<OxaBuffer> hue = NewBuffer(std::vector<float>{120, c.ha, 30, 0.3f});
        OxaInterfacePtr<OxaBuffer> sat = NewBuffer(std::vector<float>{35, c.sa, 36, 0.2f});
        SkinToneGenerateLUTCL unit(device, 0);
        ASSERT_EQ(unit.GenerateLUT(lut.Get(), h.Get(), 1, 512, 1.0f, lf.Get(), hue.Get(), sat.Get()), OxaResult::Ok);
        const Bytes t = Read<std::uint8_t>(lut.Get(), 131072);
        for (int e = 0; e < 65536; ++e) {
            ASSERT_EQ(t[2 * e], c.written ? e >> 8 : 0xA5) << c.ha << " " << c.sa;
            ASSERT_EQ(t[2 * e + 1], c.written ? (e & 0xFF) : 0xA5) << c.ha << " " << c.sa;
        }
    }
}

}  // namespace
