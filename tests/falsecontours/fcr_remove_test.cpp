// The false-contour smoothing units: the dither table, kernel against host
// twin bit for bit, what strength 0 and unweighted blocks leave alone, nothing
// written outside the planes, hand-worked inner pixels of chosen block
// neighbourhoods, and a quantised gradient brought closer to the true one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "features/falsecontours/fcr_checks.h"
#include "features/falsecontours/fcr_dither.h"
#include "features/falsecontours/fcr_units.h"
#include "support/device_fixture.h"
#include "support/padded_plane.h"
#include "support/plane_bytes.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr float kInf = std::numeric_limits<float>::infinity();

class FcrRemove : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        dither = NewBuffer(fcr::NoiseDithering16R, sizeof(fcr::NoiseDithering16R));
    }
    OxaInterfacePtr<OxaBuffer> NewBuffer(const void* bytes, qor_size size) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::None, size, &buffer), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, size, bytes), OxaResult::Ok);
        return buffer;
    }
    // Every entry of a map for a picture width wide with rows rows.
    OxaInterfacePtr<OxaBuffer> FlatMap(int width, int rows, float entry) {
        const std::vector<float> map(static_cast<std::size_t>(rows) * FcrMapPitch(width) / 4, entry);
        return NewBuffer(map.data(), map.size() * 4);
    }
    // Each block's entry drawn from weights of several radii and unweighted ones (0, -0.5).
    OxaInterfacePtr<OxaBuffer> MixedMap(int width, int rows, unsigned seed) {
        const float entries[] = {0.0f, -0.5f, 0.1f, 0.3f, 0.5f, 1.0f};
        std::mt19937 random(seed);
        std::vector<float> map(static_cast<std::size_t>(rows) * FcrMapPitch(width) / 4);
        for (auto& e : map) e = entries[random() % 6];
        return NewBuffer(map.data(), map.size() * 4);
    }
    // The smoothed plane (width bytes by rows) with its padding, over a guard of 0xA5.
    Bytes Smooth(bool onCl, bool chroma, int width, int rows, const Bytes& in, OxaBuffer* map, int strength,
                 int tweak = 0) {
        const OxaChannelOrder order = chroma ? OxaChannelOrder::RG : OxaChannelOrder::R;
        OxaInterfacePtr<OxaImage> src = NewPlaneWith(device, chroma ? width / 2 : width, rows, in, order);
        PaddedPlane dst(device, chroma, chroma ? width / 2 : width, rows);
        dst.Fill(0xA5);
        const int pitch = dst.Pitch(), mapPitch = FcrMapPitch(width);
        OxaResult result;
        if (chroma) {
            FCRRemoveUVUnitCL cl(device, 0);
            FCRRemoveUVUnitCPU cpu(device, 0);
            FCRRemoveUVUnit& unit = onCl ? static_cast<FCRRemoveUVUnit&>(cl) : cpu;
            result = unit.FCRRemoveUV(src.Get(), map, dst.OnDevice(), dither.Get(), width, rows, mapPitch, strength, 0,
                                      0, width, 2 * rows, 0, pitch, tweak);
        } else {
            OxaInterfacePtr<OxaBuffer> slider = NewBuffer(&strength, 4);
            FCRRemoveYUnitCL cl(device, 0);
            FCRRemoveYUnitCPU cpu(device, 0);
            FCRRemoveYUnit& unit = onCl ? static_cast<FCRRemoveYUnit&>(cl) : cpu;
            result = unit.FCRRemoveY(src.Get(), map, dst.OnDevice(), dither.Get(), width, rows, mapPitch, slider.Get(),
                                     0, 0, width, rows, 0, pitch, 0);
        }
        EXPECT_EQ(result, OxaResult::Ok);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return dst.All();
    }
    // The plane's bytes of a padded copy, and whether its padding kept the guard.
    static Bytes Inside(const Bytes& all, int width, int rows, bool& guardKept) {
        const std::size_t pitch = all.size() / rows;
        Bytes inside;
        guardKept = true;
        for (int y = 0; y < rows; ++y)
            for (std::size_t x = 0; x < pitch; ++x) {
                if (x < static_cast<std::size_t>(width)) inside.push_back(all[y * pitch + x]);
                else guardKept = guardKept && all[y * pitch + x] == 0xA5;
            }
        return inside;
    }
    OxaDeviceImpl* device = nullptr;
    OxaInterfacePtr<OxaBuffer> dither;
};

// A slow two-dimensional ramp quantised to whole levels: flat steps of 1.
Bytes QuantisedRamp(int width, int rows, double levels, std::vector<double>* exact = nullptr) {
    Bytes b(static_cast<std::size_t>(width) * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const double g = 60.0 + levels * (x + 0.5 * y) / (width + 0.5 * rows);
            if (exact) exact->push_back(g);
            b[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(std::floor(g + 0.5));
        }
    return b;
}

// The dither: its first two rows as given, three decimals within
// -0.499 .. 0.500, 226 distinct values and a mean of -0.0008.
TEST(FcrDither, HasTheGivenRowsRangeAndMean) {
    const float rows01[32] = {-0.499f, 0.064f,  -0.307f, 0.309f,  0.085f,  -0.020f, -0.150f, 0.396f,
                              0.323f,  0.247f,  -0.326f, 0.359f,  0.211f,  0.014f,  -0.196f, -0.485f,
                              -0.408f, -0.135f, -0.353f, -0.334f, 0.488f,  -0.054f, -0.381f, -0.495f,
                              -0.491f, -0.122f, 0.032f,  0.071f,  0.102f,  0.107f,  -0.334f, 0.163f};
    const float* table = fcr::NoiseDithering16R;
    EXPECT_TRUE(std::equal(rows01, rows01 + 32, table));
    std::set<long> thousandths;
    long sum = 0;
    for (int i = 0; i < fcr::DitheringSize * fcr::DitheringSize; ++i) {
        const long t = std::lround(table[i] * 1000.0f);
        EXPECT_FLOAT_EQ(table[i], static_cast<float>(t) / 1000.0f) << i;
        EXPECT_GE(t, -499) << i;
        EXPECT_LE(t, 500) << i;
        thousandths.insert(t);
        sum += t;
    }
    EXPECT_EQ(thousandths.size(), 226u);
    EXPECT_NEAR(sum / 256000.0, -0.0008, 0.00005);
}

TEST_F(FcrRemove, KernelsMatchTheirTwinsAndWriteOnlyInsideThePlanes) {
    struct Case {
        bool chroma;
        int width, rows;
        float entry;
        int strength;
        bool changes;  // false where no block is flat enough
    };
    // Odd and small sizes too (luma maps of 5, 2 and 1 entries a row, which
    // the low-pass clamps into): chroma rows of 640, 16 and 2 bytes are the UV
    // planes of pictures 641, 17 and 3 wide.
    const Case cases[] = {{false, 960, 540, 0.5f, 50, true}, {false, 720, 576, 0.3f, 100, true},
                          {false, 130, 37, 1.0f, 20, true},  {false, 641, 361, 0.5f, 50, true},
                          {false, 17, 11, 1.0f, 100, true},  {false, 8, 9, 1.0f, 100, true},
                          {false, 3, 3, 1.0f, 100, false},
                          {true, 960, 270, 0.5f, 50, true},  {true, 720, 288, 0.1f, 100, true},
                          {true, 132, 19, 1.0f, 80, true},   {true, 640, 180, 0.5f, 50, true},
                          {true, 16, 5, 1.0f, 100, true},    {true, 2, 1, 1.0f, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chroma << " " << c.width << "x" << c.rows);
        const Bytes in = QuantisedRamp(c.width, c.rows, 12.0);
        for (const bool mixed : {false, true}) {
            SCOPED_TRACE(mixed ? "mixed map" : "flat map");
            OxaInterfacePtr<OxaBuffer> map = mixed ? MixedMap(c.width, (c.rows + 3) / 4, c.width + c.rows)
                                                   : FlatMap(c.width, (c.rows + 3) / 4, c.entry);
            const Bytes cl = Smooth(true, c.chroma, c.width, c.rows, in, map.Get(), c.strength);
            const Bytes cpu = Smooth(false, c.chroma, c.width, c.rows, in, map.Get(), c.strength);
            bool guardCl = false, guardCpu = false;
            const Bytes insideCl = Inside(cl, c.width, c.rows, guardCl);
            EXPECT_EQ(insideCl, Inside(cpu, c.width, c.rows, guardCpu));
            EXPECT_TRUE(guardCl);
            EXPECT_TRUE(guardCpu);
            if (!mixed) {
                EXPECT_EQ(insideCl != in, c.changes);
            }
        }
    }
}

TEST_F(FcrRemove, UnweightedBlocksAndStrengthZeroKeepTheInput) {
    const int width = 256, rows = 64;
    std::mt19937 random(3);
    Bytes noisy(static_cast<std::size_t>(width) * rows);
    for (auto& v : noisy) v = static_cast<std::uint8_t>(100 + random() % 3);
    Bytes wide = noisy;
    for (std::size_t i = 0; i < wide.size(); i += 5) wide[i] = 120;  // every block spreads over 6
    struct Case {
        const Bytes* in;
        float entry;
        int strength;
    };
    const Case cases[] = {{&noisy, 1.0f, 0}, {&noisy, kInf, 100}, {&noisy, -0.5f, 100}, {&noisy, 0.0f, 100},
                          {&wide, 1.0f, 100}};
    for (const Case& c : cases)
        for (bool chroma : {false, true})
            for (bool onCl : {true, false}) {
                SCOPED_TRACE(testing::Message() << c.entry << " " << c.strength << " " << chroma << onCl);
                const int planeRows = chroma ? rows / 2 : rows;
                const Bytes in(c.in->begin(), c.in->begin() + static_cast<std::ptrdiff_t>(width) * planeRows);
                OxaInterfacePtr<OxaBuffer> map = FlatMap(width, (planeRows + 3) / 4, c.entry);
                bool guard = false;
                EXPECT_EQ(Inside(Smooth(onCl, chroma, width, planeRows, in, map.Get(), c.strength), width, planeRows,
                                 guard),
                          in);
            }
}

TEST_F(FcrRemove, ChromaTweakWritesMidGrey) {
    const int width = 64, rows = 16;
    const Bytes in = QuantisedRamp(width, rows, 4.0);
    OxaInterfacePtr<OxaBuffer> map = FlatMap(width, rows / 4, 0.5f);
    for (bool onCl : {true, false}) {
        bool guard = false;
        EXPECT_EQ(Inside(Smooth(onCl, true, width, rows, in, map.Get(), 50, 1), width, rows, guard),
                  Bytes(in.size(), 128));
    }
}

// Uniform 4 x 4 blocks on a picture of 16 x 5 blocks: block (5, 2) holds
// centre, the eight around it ring1, the sixteen around those ring2, all
// others centre. The inner pixels (21, 9), (22, 9), (21, 10), (22, 10) of
// block (5, 2), whose dither is -0.362, -0.133, 0.160, -0.376, take
// q + a2^2 (m + dither - q) (chroma, one pass: q + a2 (m + dither - q)).
struct NeighbourhoodCase {
    const char* name;
    bool chroma;
    int strength;
    float entry;
    int centre, ring1, ring2;
    int expected[4];
};

TEST_F(FcrRemove, ChosenNeighbourhoodsGiveTheirInnerPixels) {
    const NeighbourhoodCase cases[] = {
        // sl 0.5, edges 0, 0.58, 0.79, 0.92: alpha 0.5 takes 3 x 3 means, a2 1;
        // w 4: m = (100 + 8 x 104) / 9 = 103.56 (with 5 x 5 means 98.72).
        {"alpha 0.5 at 50: 3 x 3 means", false, 50, 0.5f, 100, 104, 96, {103, 103, 104, 103}},
        // sl 1, edges 0, 0.16, 0.48, 0.64: 3 x 3 means again, but a2 0.2 moves
        // the pixel by 0.04 of 3.56 + dither.
        {"alpha 0.1 at 100: a2 0.2", false, 100, 0.1f, 100, 104, 96, {100, 100, 100, 100}},
        // Chroma: 1 - 0.52 = 0.48 gives 3 x 3 means, a2 = 2 sqrt 0.1 = 0.632.
        {"chroma alpha 0.1 at 100: a2 0.632", true, 100, 0.1f, 100, 104, 96, {102, 102, 102, 102}},
        // base clamps to 239: q - base = 13 > 11 keeps q, whatever the ring.
        {"bright block keeps q", false, 50, 0.5f, 252, 248, 248, {252, 252, 252, 252}},
        // base clamps to 0: the window centres on 5 (bins 1 .. 9), taking in
        // the ring of 8: m = (1 + 8 x 8) / 9 = 7.22.
        {"dark block centres on base + 5", false, 50, 0.5f, 1, 8, 1, {7, 7, 7, 7}},
    };
    constexpr int kBlocksAcross = 16, kBlocksDown = 5, kRows = 4 * kBlocksDown;
    const int pixels[4][2] = {{21, 9}, {22, 9}, {21, 10}, {22, 10}};
    for (const NeighbourhoodCase& c : cases) {
        const int samples = c.chroma ? 2 : 1;
        const int width = 4 * kBlocksAcross * samples;
        Bytes in(static_cast<std::size_t>(width) * kRows);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < width; ++x) {
                const int ring = std::max(std::abs(x / samples / 4 - 5), std::abs(y / 4 - 2));
                in[y * width + x] = static_cast<std::uint8_t>(ring == 1 ? c.ring1 : ring == 2 ? c.ring2 : c.centre);
            }
        OxaInterfacePtr<OxaBuffer> map = FlatMap(width, kBlocksDown, c.entry);
        for (bool onCl : {true, false}) {
            SCOPED_TRACE(testing::Message() << (onCl ? "CL, " : "CPU, ") << c.name);
            bool guard = false;
            const Bytes out = Inside(Smooth(onCl, c.chroma, width, kRows, in, map.Get(), c.strength), width, kRows, guard);
            for (int k = 0; k < 4; ++k)
                for (int component = 0; component < samples; ++component)
                    EXPECT_EQ(int{out[pixels[k][1] * width + pixels[k][0] * samples + component]}, c.expected[k])
                        << "pixel " << pixels[k][0] << ", " << pixels[k][1];
        }
    }
}

// Steps of one level 32 to 64 pixels wide: the smoothing spreads each step
// over 4 pixels or more and comes closer to the exact ramp.
TEST_F(FcrRemove, AQuantisedRampComesCloserToTheExactOne) {
    const int width = 512, rows = 64;
    for (double levels : {8.0, 16.0}) {
        std::vector<double> exact;
        const Bytes in = QuantisedRamp(width, rows, levels, &exact);
        OxaInterfacePtr<OxaBuffer> map = FlatMap(width, rows / 4, 1.0f);
        bool guard = false;
        const Bytes out = Inside(Smooth(true, false, width, rows, in, map.Get(), 50), width, rows, guard);
        // Errors of 4 x 4 means, as the eye averages the dither away.
        double before = 0, after = 0, meanIn = 0, meanOut = 0;
        for (int by = 0; by < rows / 4; ++by)
            for (int bx = 0; bx < width / 4; ++bx) {
                double e = 0, i = 0, o = 0;
                for (int k = 0; k < 16; ++k) {
                    const std::size_t at = static_cast<std::size_t>(4 * by + k / 4) * width + 4 * bx + k % 4;
                    e += exact[at];
                    i += in[at];
                    o += out[at];
                }
                before += (i - e) * (i - e) / 256;
                after += (o - e) * (o - e) / 256;
                meanIn += i;
                meanOut += o;
            }
        EXPECT_NEAR(meanOut / in.size(), meanIn / in.size(), 0.05) << levels;
        EXPECT_LT(after, 0.5 * before) << levels;
        // Along row 32, each rise of the input (one level) is spread: within 2
        // pixels either side the output takes both levels' neighbours' values.
        const std::size_t row = 32 * static_cast<std::size_t>(width);
        int mixed = 0, steps = 0;
        for (int x = 8; x + 8 < width; ++x)
            if (in[row + x] != in[row + x - 1]) {
                ++steps;
                int changes = 0;
                for (int k = -4; k <= 4; ++k) changes += out[row + x + k] != out[row + x + k - 1];
                mixed += changes >= 2;
            }
        EXPECT_GT(steps, 0);
        EXPECT_GE(mixed * 2, steps) << levels;
    }
}

}  // namespace
