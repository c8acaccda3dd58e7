// The vibrance tables and the apply kernel: what each effect leaves alone,
// the brighter-whites shift, and the argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "features/colormanagement/color_stretch_units.h"
#include "features/colormanagement/region_parameters.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both tables are indexed by e = U * 256 + V. Entry e starts at byte 2 * e in lut and at 4 * e in
// addLut, giving 131,072 and 262,144 bytes.
struct Tables {
    Bytes lut;     // 65,536 x {U', V'}
    Bytes addLut;  // 65,536 x {first, second, blend, luma boost}
};

struct Switches {
    bool skin, vibrance, whites;
};

// NV12 bytes without padding: uv holds U and V in turn and is half as long as y.
struct Frame {
    Bytes y, uv;
};

// Generated returns the tables themselves for checks on single entries, while Apply also builds
// them but runs the second kernel on a picture. Both go through Regions and Generate, so a
// strength means the same in each.
class ColorStretchUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // bytes must point to at least size bytes. The copy is blocking, so the caller's memory may go
    // away once this returns.
    OxaInterfacePtr<OxaBuffer> NewBuffer(qor_size size, const void* bytes) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::None, size, &buffer), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, size, bytes), OxaResult::Ok);
        return buffer;
    }
    // The regions as the filter sets them for strength percent.
    OxaInterfacePtr<OxaBuffer> Regions(int strength) {
        RegionParameters regions[RegionsNumber];
        DefaultVibranceRegions(regions);
        // Strength 0 gives a gain of 1, 50 gives 1.125 and 100 gives 1.25.
        for (RegionParameters& r : regions) r.satGain = 1.0f + 0.25f * (static_cast<float>(strength) / 100.0f);
        return NewBuffer(sizeof(regions), regions);
    }
    void Generate(OxaBuffer* lut, OxaBuffer* addLut, int strength) {
        OxaInterfacePtr<OxaBuffer> regions = Regions(strength);
        ColorStretchGenerateLUTCL unit(device, 0);
        ASSERT_EQ(unit.GenerateLUT(lut, addLut, regions.Get()), OxaResult::Ok);
    }
    Tables Generated(int strength) {
        // Filled with 0xA5 before the kernel runs, so that entries it leaves out stand out as 165.
        Tables t{Bytes(131072, 0xA5), Bytes(262144, 0xA5)};
        OxaInterfacePtr<OxaBuffer> lut = NewBuffer(t.lut.size(), t.lut.data());
        OxaInterfacePtr<OxaBuffer> addLut = NewBuffer(t.addLut.size(), t.addLut.data());
        Generate(lut.Get(), addLut.Get(), strength);
        EXPECT_EQ(lut->CopyToHost(OxaSync::Blocking, t.lut.size(), t.lut.data()), OxaResult::Ok);
        EXPECT_EQ(addLut->CopyToHost(OxaSync::Blocking, t.addLut.size(), t.addLut.data()), OxaResult::Ok);
        return t;
    }

    // The frame (width x height NV12) after the apply kernel; skin maps every
    // chroma pair to the skin table given (identity when empty).
    Frame Apply(int width, int height, const Frame& in, Switches on, int strength = 50, const Bytes& skin = {}) {
        // Entry e maps to its own pair: e = 0x7640 gives U = 0x76 and V = 0x40. It stands in for
        // the skin table when none is given.
        Bytes identity(131072);
        for (int e = 0; e < 65536; ++e) {
            identity[2 * e] = static_cast<std::uint8_t>(e >> 8);
            identity[2 * e + 1] = static_cast<std::uint8_t>(e & 0xFF);
        }
        // A skin table passed in must have all 131,072 bytes, as that many are copied.
        OxaInterfacePtr<OxaBuffer> skinLut = NewBuffer(131072, skin.empty() ? identity.data() : skin.data());
        OxaInterfacePtr<OxaBuffer> lut = NewBuffer(131072, identity.data());
        Bytes zero(262144, 0);
        OxaInterfacePtr<OxaBuffer> addLut = NewBuffer(zero.size(), zero.data());
        // The tables are generated even when vibrance is off, so the switches alone decide whether
        // they affect the picture.
        Generate(lut.Get(), addLut.Get(), strength);
        OxaInterfacePtr<OxaBuffer> regions = Regions(strength);
        const RegionParameters blue = DefaultBlueStretchRegion();
        OxaInterfacePtr<OxaBuffer> blueRegion = NewBuffer(sizeof(blue), &blue);
        OxaInterfacePtr<OxaImage> srcY = NewPlaneWith(device, width, height, in.y);
        // The chroma plane is width / 2 two-channel pixels wide, so width and height should be
        // even.
        OxaInterfacePtr<OxaImage> srcUV = NewPlaneWith(device, width / 2, height / 2, in.uv, OxaChannelOrder::RG);
        OxaInterfacePtr<OxaImage> dstY = NewPlaneWith(device, width, height, Bytes(in.y.size(), 0x5A));
        OxaInterfacePtr<OxaImage> dstUV =
            NewPlaneWith(device, width / 2, height / 2, Bytes(in.uv.size(), 0x5A), OxaChannelOrder::RG);
        ColorStretchApplyLUTCL unit(device, 0);
        // Destinations come before sources here, and chroma before luma in both. The ranges cover
        // the whole chroma plane, its width counted in bytes by the pitch and its height in rows.
        EXPECT_EQ(unit.ApplyLUT(dstUV.Get(), dstY.Get(), skinLut.Get(), lut.Get(), addLut.Get(), srcUV.Get(),
                                srcY.Get(), on.skin, on.vibrance, on.whites, 0, dstUV->GetPitch(), 0,
                                dstUV->GetHeight(), regions.Get(), blueRegion.Get()),
                  OxaResult::Ok);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return Frame{ReadPlane(dstY.Get()), ReadPlane(dstUV.Get())};
    }
    OxaDeviceImpl* device = nullptr;
};

// For 16 x 8 this gives 128 luma bytes and 64 chroma bytes, or 32 pairs.
Frame Flat(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    Frame f{Bytes(static_cast<size_t>(width * height), y), Bytes(static_cast<size_t>(width * height / 2))};
    for (size_t k = 0; k < f.uv.size(); k += 2) {
        f.uv[k] = u;
        f.uv[k + 1] = v;
    }
    return f;
}

// Degrees from -180 to 180, measured from the positive U axis. Exact grey has no hue, but atan2(0,
// 0) returns 0, so tests that choose by hue must treat grey separately.
double Hue(double u, double v) { return std::atan2(v - 128.0, u - 128.0) * 180.0 / 3.14159265358979; }
double Radius(double u, double v) { return std::hypot(u - 128.0, v - 128.0); }

// Goes through all 65,536 entries at each strength and checks those that no region may touch.
TEST_F(ColorStretchUnits, GreysTheHueGapAndStrongColoursAreTheirOwnEntryAtEveryStrength) {
    for (int strength : {0, 50, 100}) {
        const Tables t = Generated(strength);
        int gap = 0;
        for (int u = 0; u < 256; ++u)
            for (int v = 0; v < 256; ++v) {
                const double hue = Hue(u, v);
                // The pair (98, 158) is an example: offsets of -30 and 30 give 135 degrees, inside
                // the gap.
                const bool inGap = hue > 123.5 && hue < 143.4;
                // Skips the entries that vibrance may change: not exact grey, outside the gap and
                // nearer to grey than 89.6.
                if (!(u == 128 && v == 128) && !inGap && Radius(u, v) < 89.6) continue;
                gap += inGap;
                const int e = u * 256 + v;
                ASSERT_EQ(t.lut[2 * e], u) << strength << " " << u << "," << v;
                ASSERT_EQ(t.lut[2 * e + 1], v) << strength << " " << u << "," << v;
                // 127 is the luma boost byte of an entry that vibrance leaves alone.
                ASSERT_EQ(t.addLut[4 * e + 3], 127) << strength << " " << u << "," << v;
            }
        // Guards the test itself: if the bounds above selected next to nothing, the assertions
        // would pass without having checked the gap.
        EXPECT_GT(gap, 1000);
    }
}

TEST_F(ColorStretchUnits, VibranceRaisesModerateRadiiAndKeepsTheirHue) {
    // Hue 103 degrees at the centre of region 0, radius 40 (saturation window 1).
    const int u = 128 + static_cast<int>(std::lround(40 * std::cos(103 * 3.14159265 / 180)));
    const int v = 128 + static_cast<int>(std::lround(40 * std::sin(103 * 3.14159265 / 180)));
    // The rounded pair is (119, 167), at a distance of 40.02 from grey, so e is 30,631.
    const int e = u * 256 + v;
    double last = 0;
    for (int strength : {0, 50, 100}) {
        const Tables t = Generated(strength);
        const double r = Radius(t.lut[2 * e], t.lut[2 * e + 1]);
        // The expected ratios are 1, 1.125 and 1.25. The tolerance of 0.04 is 1.6 codes at this
        // radius and covers the rounding of U and V to whole bytes.
        EXPECT_NEAR(r / Radius(u, v), 1.0 + 0.25 * strength / 100.0, 0.04) << strength;
        EXPECT_NEAR(Hue(t.lut[2 * e], t.lut[2 * e + 1]), Hue(u, v), 2.5) << strength;
        // The radius must grow strictly with strength, which the tolerance above would not prove
        // by itself; last starts at 0 so that the first strength passes.
        EXPECT_GT(r, last);
        last = r;
        EXPECT_EQ(t.addLut[4 * e], 0);
    }
}

TEST_F(ColorStretchUnits, BrighterWhitesShiftsBrightGreysTowardsBlueOnly) {
    struct Case {
        std::uint8_t y, u, v;
        // Inclusive bounds. A full shift gives U = 132.9 and V = 126.622, and the ranges 132 to
        // 133 and 126 to 127 accept either neighbouring code.
        int uLow, uHigh, vLow, vHigh;
    };
    const Case cases[] = {
        {200, 128, 128, 132, 133, 126, 127},  // full shift: U + 4.9, V - 1.378
        {192, 128, 128, 132, 133, 126, 127},
        {150, 128, 128, 128, 128, 128, 128},  // at the luma threshold: none
        {100, 128, 128, 128, 128, 128, 128},
        {200, 200, 60, 200, 200, 60, 60},     // strong colour: none
    };
    for (const Case& c : cases) {
        const Frame in = Flat(16, 8, c.y, c.u, c.v);
        const Frame out = Apply(16, 8, in, {false, false, true});
        EXPECT_EQ(out.y, in.y) << int(c.y);
        for (size_t k = 0; k < out.uv.size(); k += 2) {
            ASSERT_GE(out.uv[k], c.uLow) << int(c.y);
            ASSERT_LE(out.uv[k], c.uHigh) << int(c.y);
            ASSERT_GE(out.uv[k + 1], c.vLow) << int(c.y);
            ASSERT_LE(out.uv[k + 1], c.vHigh) << int(c.y);
        }
    }
}

// Gain 0 (luma at or under 150, or chroma far from grey) keeps every U and V
// code as it is; the kernel's round trip alone would lower 17 of them.
TEST_F(ColorStretchUnits, BrighterWhitesKeepsEveryChromaCodeWhereItsGainIsZero) {
    struct Case {
        const char* why;
        std::uint8_t y;
        // Functions from the sample number to its U and V codes; the lambdas must stay without
        // captures to convert to these pointers. Where both vary they run in opposite directions,
        // so each still takes all 256 codes.
        int (*u)(int k), (*v)(int k);
    };
    const Case cases[] = {
        {"dark", 100, [](int k) { return k; }, [](int k) { return 255 - k; }},
        {"luma threshold", 150, [](int k) { return 255 - k; }, [](int k) { return k; }},
        {"bright, V far from grey", 255, [](int k) { return k; }, [](int) { return 0; }},
        {"bright, U far from grey", 230, [](int) { return 255; }, [](int k) { return k; }},
    };
    for (const Case& c : cases) {
        // 64 x 16 luma has 32 x 8 chroma pairs, exactly one for each k below.
        Frame in = Flat(64, 16, c.y, 0, 0);  // 256 chroma samples
        for (int k = 0; k < 256; ++k) {
            in.uv[2 * k] = static_cast<std::uint8_t>(c.u(k));
            in.uv[2 * k + 1] = static_cast<std::uint8_t>(c.v(k));
        }
        const Frame out = Apply(64, 16, in, {false, false, true});
        EXPECT_EQ(out.y, in.y) << c.why;
        for (int k = 0; k < 256; ++k) {
            ASSERT_EQ(out.uv[2 * k], in.uv[2 * k]) << c.why << " U " << c.u(k) << " V " << c.v(k);
            ASSERT_EQ(out.uv[2 * k + 1], in.uv[2 * k + 1]) << c.why << " U " << c.u(k) << " V " << c.v(k);
        }
    }
}

TEST_F(ColorStretchUnits, VibranceLeavesGreysBitExactAndSwitchesOffCopy) {
    Frame in = Flat(24, 8, 0, 128, 128);
    // The product wraps in a byte, but 7 is odd, so the 192 luma values are all different and a
    // shifted or repeated copy would show.
    for (size_t k = 0; k < in.y.size(); ++k) in.y[k] = static_cast<std::uint8_t>(k * 7);
    for (int strength : {0, 100}) {
        const Frame out = Apply(24, 8, in, {false, true, false}, strength);
        EXPECT_EQ(out.y, in.y) << strength;
        EXPECT_EQ(out.uv, in.uv) << strength;
    }
    // Coloured chroma for the copy check, since grey would come out unchanged from vibrance too.
    Frame colour = in;
    for (size_t k = 0; k < colour.uv.size(); ++k) colour.uv[k] = static_cast<std::uint8_t>(k * 13);
    const Frame copy = Apply(24, 8, colour, {false, false, false});
    EXPECT_EQ(copy.y, colour.y);
    EXPECT_EQ(copy.uv, colour.uv);
}

TEST_F(ColorStretchUnits, TheSkinTableReplacesChromaBeforeVibrance) {
    // Each entry holds one and the same pair, so the output chroma no longer depends on the
    // source.
    Bytes skin(131072);
    for (int e = 0; e < 65536; ++e) {
        skin[2 * e] = 98;  // hue 135 degrees: no vibrance region acts on it
        skin[2 * e + 1] = 158;
    }
    Frame in = Flat(16, 4, 120, 0, 0);
    // The source chroma varies, so a uniform result can come from the skin table but not from a
    // copy.
    for (size_t k = 0; k < in.uv.size(); ++k) in.uv[k] = static_cast<std::uint8_t>(k * 29);
    const Frame out = Apply(16, 4, in, {true, true, false}, 100, skin);
    EXPECT_EQ(out.y, in.y);
    for (size_t k = 0; k < out.uv.size(); k += 2) {
        ASSERT_EQ(out.uv[k], 98);
        ASSERT_EQ(out.uv[k + 1], 158);
    }
}

TEST_F(ColorStretchUnits, MissingOrMismatchedPlanesAreRefused) {
    OxaInterfacePtr<OxaImage> y = NewPlaneWith(device, 16, 8, Bytes(128, 0));
    OxaInterfacePtr<OxaImage> uv = NewPlaneWith(device, 8, 4, Bytes(64, 0), OxaChannelOrder::RG);
    OxaInterfacePtr<OxaImage> smallUV = NewPlaneWith(device, 4, 4, Bytes(32, 0), OxaChannelOrder::RG);
    Bytes table(262144, 0);
    // One buffer stands in for every table and region argument; it has the size of the largest,
    // addLut.
    OxaInterfacePtr<OxaBuffer> b = NewBuffer(table.size(), table.data());
    ColorStretchApplyLUTCL apply(device, 0);
    ColorStretchGenerateLUTCL generate(device, 0);
    TraceCapture traces;
    EXPECT_EQ(generate.GenerateLUT(b.Get(), nullptr, b.Get()), OxaResult::InvalidPointer);
    EXPECT_EQ(apply.ApplyLUT(uv.Get(), y.Get(), b.Get(), b.Get(), b.Get(), uv.Get(), nullptr, false, false, true, 0,
                             16, 0, 4, b.Get(), b.Get()),
              OxaResult::InvalidPointer);
    // All pointers are present this time, but the destination chroma is 4 pixels wide against 8 in
    // the source.
    EXPECT_EQ(apply.ApplyLUT(smallUV.Get(), y.Get(), b.Get(), b.Get(), b.Get(), uv.Get(), y.Get(), false, false, true,
                             0, 16, 0, 4, b.Get(), b.Get()),
              OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Contains(L"the source and destination planes have one size"));
}

}  // namespace
