// The gain computation and removal units, CL and CPU, on the same input: the
// gain maps, records and removed planes are the same bytes; the gain's
// clamping, the odd width's last column and the pictures that pass unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <random>
#include <string>

#include "features/mosquitonoise/mosquito_noise_checks.h"
#include "features/mosquitonoise/mosquito_noise_math.cl.h"
#include "features/mosquitonoise/mosquito_noise_settings.h"
#include "mosquitonoise/mnr_test_support.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace mnr_test;
using testing_support::ReadPlane;
using testing_support::SharedDevice;
using testing_support::WritePlane;

namespace {

// Runs the gain computation and the removal passes through their CL and CPU units on identical
// input and compares the results byte for byte. RandomGainInput builds the maps from a seed,
// RunMaximum uploads them, runs one unit and returns packed gain rows with the record, and
// MnrRemove::Run does the same for one removal pass over a plane. A gain byte carries the class in
// its top two bits and the gain in the low six, which is why the tests split it with / 64 and %
// 64. Both strides round the row up to a multiple of 16, and allocation, unit call and read-back
// have to use the same one.
int Stride(int width) { return (MnrEdgeRowBytes(width) + 15) / 16 * 16; }
int MosqStride(int width) { return (MnrSectorRowBytes(width / 2) + 15) / 16 * 16; }

class MnrUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        // A skip raised in SetUp keeps the test body from running, so the tests use device without
        // a null check.
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaInterfacePtr<OxaImage> NewPlane(int width, int height, const Bytes& bytes) {
        return testing_support::NewPlaneWith(device, width, height, bytes);
    }
    // Borrowed from SharedDevice and not released by the fixture.
    OxaDeviceImpl* device = nullptr;
};

// The maps of the gain computation: edge, mosquito and block maps of a frame.
struct GainInput {
    int width, height;
    // Edges have a byte per pixel on Stride rows, mosquitos a byte per 2 x 2 pixels on MosqStride
    // rows, and blocks a 4-byte float per block with no row fill.
    Bytes edges, mosquitos, blocks;
    float adaptiveStrength;
};

// The strength draws nothing from the generator, so calls that differ only in strength get the
// same maps; the clamping test relies on this.
GainInput RandomGainInput(int width, int height, float adaptiveStrength, unsigned seed) {
    std::mt19937 random(seed);
    // The mosquito map has height / 2 rows, rounded down: height 21 gives 10 rows, so pixel row 20
    // has no row of its own.
    GainInput in{width, height, Bytes(static_cast<std::size_t>(Stride(width)) * height),
                 Bytes(static_cast<std::size_t>(MosqStride(width)) * (height / 2)),
                 Bytes(4u * MnrBlocks(width) * MnrBlocks(height)), adaptiveStrength};
    // Mostly low detail with strong edges here and there.
    for (auto& e : in.edges) e = static_cast<std::uint8_t>(random() % 5 ? random() % 30 : random() % 256);
    for (auto& q : in.mosquitos) q = static_cast<std::uint8_t>(random() % 4);
    // Block values are whole numbers from 0 to 255 stored as floats; memcpy writes them into the
    // byte vector without an unaligned float access.
    for (std::size_t i = 0; i < in.blocks.size(); i += 4) {
        const float c = static_cast<float>(random() % 256);
        std::memcpy(&in.blocks[i], &c, 4);
    }
    return in;
}

// The gain map (the written columns of every row) and the record after one unit.
struct GainOutput {
    // Rows are packed at MnrEdgeRowBytes(width) bytes, not at Stride(width): width 33 gives 36
    // bytes a row, so pixel (x, y) is at y * 36 + x.
    Bytes gains;
    MnrStrengthInfo info;
};

GainOutput RunMaximum(OxaDeviceImpl* device, MNMaximum& unit, const GainInput& in) {
    // The gain buffer starts as 0xEE, which is 238 = 3 * 64 + 46. A byte the unit leaves unwritten
    // therefore reads as class 3 with gain 46 and fails the tests that expect class 0 or gain 0.
    OxaInterfacePtr<OxaBuffer> edges = NewBuffer(device, in.edges), mosquitos = NewBuffer(device, in.mosquitos),
                               blocks = NewBuffer(device, in.blocks),
                               gains = NewBuffer(device, Bytes(in.edges.size(), 0xEE));
    // The three counters start at different nonzero values, so a unit that leaves one of them
    // alone shows up in the record.
    MnrStrengthInfo start = MnrInitialStrengthInfo();
    start.adaptiveStrength = in.adaptiveStrength;
    start.textureBlocks = 5;
    start.edgedBlocks = 6;
    start.mosquitoBlocks = 7;
    OxaInterfacePtr<OxaBuffer> record = NewRecord(device, start);
    // EXPECT rather than ASSERT, because a fatal assertion returns void and this function returns
    // a value. The gain buffer is as large as the edge map, hence the same stride given for both.
    EXPECT_EQ(unit.Maximum(edges, mosquitos, gains, in.width, in.height, Stride(in.width), MosqStride(in.width),
                           Stride(in.width), 39, blocks, MnrBlocks(in.width), record),
              OxaResult::Ok);
    GainOutput out{{}, ReadRecord(device, record)};
    const Bytes all = ReadBuffer(device, gains);
    // Drops the bytes between the row's end and its stride, which the unit need not write and
    // which would still hold the 0xEE fill.
    for (int y = 0; y < in.height; ++y)
        out.gains.insert(out.gains.end(), all.begin() + static_cast<std::ptrdiff_t>(y) * Stride(in.width),
                         all.begin() + static_cast<std::ptrdiff_t>(y) * Stride(in.width) + MnrEdgeRowBytes(in.width));
    return out;
}

TEST_F(MnrUnits, MaximumCLAndCPUGiveTheSameGainMapsAndClearTheCounters) {
    // The sizes mix even and odd widths and heights, a row of 1000 pixels and the 2 x 2 picture,
    // whose mosquito map is a single cell.
    const struct {
        int width, height;
        float adaptiveStrength;
    } cases[] = {{64, 32, 0.62f}, {37, 21, 0.9f}, {33, 9, 0.5f}, {250, 67, 1.0f}, {1000, 40, 0.3f}, {2, 2, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const GainInput in = RandomGainInput(c.width, c.height, c.adaptiveStrength, static_cast<unsigned>(c.width));
        MNMaximumCL cl(device, 0);
        MNMaximumCPU cpu(device, 0);
        const GainOutput a = RunMaximum(device, cl, in), b = RunMaximum(device, cpu, in);
        EXPECT_EQ(a.gains, b.gains);
        // Compares the records bit for bit, so the two strengths must agree exactly and not just
        // within a tolerance.
        EXPECT_EQ(std::memcmp(&a.info, &b.info, sizeof a.info), 0);
        // The fields are unsigned and cannot cancel as signed ones could; RunMaximum started the
        // counters at 5 + 6 + 7 = 18.
        EXPECT_EQ(a.info.textureBlocks + a.info.edgedBlocks + a.info.mosquitoBlocks + a.info.reserved, 0u);
        // Exact float equality holds because the unit hands the strength on without computing with
        // it.
        EXPECT_EQ(a.info.adaptiveStrength, c.adaptiveStrength);
    }
}

// An adaptive strength off [0, 1] counts as its nearest end: below 0 every
// gain is 0 and the classes stay (the unclamped formula gave gain -1, which
// wraps a class-0 pixel into class 3 at full gain).
TEST_F(MnrUnits, AdaptiveStrengthOutsideItsRangeIsClamped) {
    for (bool useCl : {true, false}) {
        SCOPED_TRACE(useCl ? "CL" : "CPU");
        MNMaximumCL cl(device, 0);
        MNMaximumCPU cpu(device, 0);
        // The cast gives both arms of the conditional the base type; the two derived classes have
        // no common type of their own.
        MNMaximum& unit = useCl ? static_cast<MNMaximum&>(cl) : cpu;
        // Seed 3 in all three runs means the same maps, so a difference can come only from the
        // strength.
        const Bytes full = RunMaximum(device, unit, RandomGainInput(70, 20, 1.0f, 3)).gains;
        EXPECT_EQ(RunMaximum(device, unit, RandomGainInput(70, 20, 1.3f, 3)).gains, full);
        const Bytes none = RunMaximum(device, unit, RandomGainInput(70, 20, -0.05f, 3)).gains;
        // A byte of 232 = 3 * 64 + 40 at full strength has to become 192 here: the gain drops to 0
        // and class 3 stays.
        for (std::size_t i = 0; i < none.size(); ++i) {
            ASSERT_EQ(none[i] % 64, 0) << i;
            ASSERT_EQ(none[i] / 64, full[i] / 64) << i;
        }
    }
}

// Width 33: the mosquito map holds 16 cells a row; pixel 32 takes cell 15,
// not the word fill after it.
TEST_F(MnrUnits, TheLastPixelOfAnOddWidthTakesTheLastMosquitoCell) {
    GainInput in = RandomGainInput(33, 4, 1.0f, 1);
    // Detail 20 is below the threshold of 39 everywhere, so the pixel's own detail does not lower
    // a class and hide a wrong mosquito cell.
    std::fill(in.edges.begin(), in.edges.end(), 20);
    // Cells 0 to 15 of a row are level 0 and the fill behind them is level 3. Pixel 32 halves to
    // cell 16, one past the last, so an index that is not held at 15 would pick up the fill.
    for (std::size_t i = 0; i < in.mosquitos.size(); ++i)
        in.mosquitos[i] = i % MosqStride(33) < 16 ? 0 : 3;
    MNMaximumCL cl(device, 0);
    MNMaximumCPU cpu(device, 0);
    for (MNMaximum* unit : {static_cast<MNMaximum*>(&cl), static_cast<MNMaximum*>(&cpu)}) {
        const Bytes gains = RunMaximum(device, *unit, in).gains;
        // Columns 33 to 35 are the fill of the packed 36-byte row and are not checked.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 33; ++x) ASSERT_EQ(gains[static_cast<std::size_t>(y) * 36 + x] / 64, 0) << x << "," << y;
    }
}

struct ClassCase {
    int q, e;
    float m;  // the block map's value, which sets m when the details are low
    int cls;
};

// The class from the mosquito level, the pixel's own detail (above 39 steps
// the level down) and m.
TEST(MnrGainEntry, ClassTable) {
    // Level 2 gives class 1 at m 30 and class 2 at m 50; level 3 gives 1, 2 and 3 at m 30, 50 and
    // 70. Detail 50 then takes a class off, so level 3 at m 70 falls to 2, but a nonzero level
    // does not fall below 1: level 3 at m 30 stays at 1.
    const ClassCase cases[] = {{0, 0, 100, 0}, {1, 50, 100, 1}, {2, 0, 30, 1},  {2, 0, 50, 2},   {2, 50, 50, 1},
                               {3, 0, 30, 1},  {3, 0, 50, 2},  {3, 0, 70, 3},  {3, 50, 70, 2},  {3, 50, 30, 1}};
    // Calls the shared formula directly on the host, so this test also runs where there is no
    // OpenCL device.
    for (const ClassCase& c : cases)
        EXPECT_EQ(mnr_gain_entry(c.e, 0, 0, c.m, c.q, 0, 1.0f, 1.0f, 39) / 64, c.cls)
            << "q " << c.q << " e " << c.e << " m " << c.m;
}

using RemoveFn = OxaResult (MNRemove::*)(OxaImage*, OxaBuffer*, oxa_int32, OxaBuffer*, OxaImage*, oxa_int32,
                                         oxa_int32, oxa_int32, oxa_int32, oxa_int32, oxa_float, oxa_int32, bool,
                                         oxa_int32, oxa_int32);

// Takes the device and the skip from MnrUnits. The pass is a pointer to a member of the base
// class, so one loop can drive both passes on both units.
class MnrRemove : public MnrUnits {
protected:
    // The output of one pass over a guard-filled plane.
    Bytes Run(MNRemove& unit, RemoveFn pass, int width, int height, const Bytes& input, const Bytes& gains,
              const float lut[64], int lutOffset, bool drawGain) {
        OxaInterfacePtr<OxaImage> in = NewPlane(width, height, input);
        // A pixel the pass does not write keeps 0xA5 and shows up in the comparison with the
        // expected plane.
        OxaInterfacePtr<OxaImage> out = NewPlane(width, height, Bytes(input.size(), 0xA5));
        // 64 floats of 4 bytes make the 256 bytes of the table.
        Bytes lutBytes(256);
        std::memcpy(lutBytes.data(), lut, 256);
        OxaInterfacePtr<OxaBuffer> gainMap = NewBuffer(device, gains), lutBuffer = NewBuffer(device, lutBytes);
        EXPECT_EQ((unit.*pass)(in, gainMap, 0, lutBuffer, out, 0, width, height, Stride(width), out->GetPitch(), 1.43f,
                               lutOffset, drawGain, 0, 0),
                  OxaResult::Ok);
        // The pass may only have queued its work, so the queue is drained before the plane is
        // read.
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return ReadPlane(out);
    }
};

TEST_F(MnrRemove, CLAndCPUGiveTheSameBytesOnRandomGainMaps) {
    MnrSettings settings{};
    MnrDeriveSettings(0.8f, 1920, 1080, &settings);
    float lut[64];
    MnrFillLut(settings, lut);
    std::mt19937 random(11);
    const struct {
        int width, height;
    } sizes[] = {{37, 21}, {1366, 9}, {5, 3}, {130, 7}, {64, 32}};
    MNRemoveCL cl(device, 0);
    MNRemoveCPU cpu(device, 0);
    for (const auto& s : sizes) {
        Bytes input(static_cast<std::size_t>(s.width) * s.height);
        // Vertical stripes 9 pixels wide: columns 0 to 8 hold 40 to 51 at random, columns 9 to 17
        // hold 200, and so on. This gives the filters both weak noise and strong edges.
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<std::uint8_t>((i % s.width) / 9 % 2 ? 200 : 40 + random() % 12);
        Bytes gains(static_cast<std::size_t>(Stride(s.width)) * s.height);
        // Whole random bytes mix all four classes with gains from 0 to 63.
        for (auto& g : gains) g = static_cast<std::uint8_t>(random());
        for (const RemoveFn pass : {&MNRemove::BilateralRemove, &MNRemove::SeparateRemove})
            for (const int lutOffset : {MNR_LUT_FIRST_PASS_OFFSET, MNR_LUT_SECOND_PASS_OFFSET})
                for (const bool draw : {false, true}) {
                    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " pass " +
                                 (pass == &MNRemove::BilateralRemove ? "bilateral" : "separable") + " lut " +
                                 std::to_string(lutOffset) + (draw ? " drawn" : ""));
                    const Bytes a = Run(cl, pass, s.width, s.height, input, gains, lut, lutOffset, draw);
                    EXPECT_EQ(a, Run(cpu, pass, s.width, s.height, input, gains, lut, lutOffset, draw));
                    // Without this the test would also pass if both units merely copied the input.
                    EXPECT_NE(a, input);
                }
    }
}

// A flat plane, and any plane whose pixels are all class 0, come out as they went in.
TEST_F(MnrRemove, FlatPlanesAndClassZeroPassUnchanged) {
    MnrSettings settings{};
    MnrDeriveSettings(1.0f, 1920, 1080, &settings);
    float lut[64];
    MnrFillLut(settings, lut);
    std::mt19937 random(4);
    const int width = 70, height = 12;
    // Averaging equal pixels has to give 90 again whatever the gains are, so this catches weights
    // that do not sum to one or a rounding that drifts.
    Bytes flat(static_cast<std::size_t>(width) * height, 90), noisy(flat.size());
    for (auto& b : noisy) b = static_cast<std::uint8_t>(random());
    Bytes anyGain(static_cast<std::size_t>(Stride(width)) * height), classZero(anyGain.size());
    for (std::size_t i = 0; i < anyGain.size(); ++i) {
        anyGain[i] = static_cast<std::uint8_t>(random());
        // A value below 64 leaves the two class bits at 0 while the gain stays random, so the
        // class alone must stop the filter.
        classZero[i] = static_cast<std::uint8_t>(random() % 64);
    }
    MNRemoveCL cl(device, 0);
    MNRemoveCPU cpu(device, 0);
    for (MNRemove* unit : {static_cast<MNRemove*>(&cl), static_cast<MNRemove*>(&cpu)})
        for (const RemoveFn pass : {&MNRemove::BilateralRemove, &MNRemove::SeparateRemove}) {
            EXPECT_EQ(Run(*unit, pass, width, height, flat, anyGain, lut, MNR_LUT_FIRST_PASS_OFFSET, false), flat);
            // The class 0 plane is checked for the bilateral pass; the separable pass is checked
            // on the flat plane alone.
            if (pass == &MNRemove::BilateralRemove) {
                EXPECT_EQ(Run(*unit, pass, width, height, noisy, classZero, lut, MNR_LUT_FIRST_PASS_OFFSET, false),
                          noisy);
            }
        }
}

TEST_F(MnrRemove, BadArgumentsAreTracedAndRefused) {
    const int width = 16, height = 4;
    OxaInterfacePtr<OxaImage> a = NewPlane(width, height, Bytes(64, 1)), b = NewPlane(width, height, Bytes(64, 1));
    OxaInterfacePtr<OxaBuffer> gains = NewBuffer(device, Bytes(static_cast<std::size_t>(Stride(width)) * height));
    // The short table holds 32 of the 64 floats.
    OxaInterfacePtr<OxaBuffer> lut = NewBuffer(device, Bytes(256)), shortLut = NewBuffer(device, Bytes(128));
    MNRemoveCL cl(device, 0);
    MNRemoveCPU cpu(device, 0);
    for (MNRemove* unit : {static_cast<MNRemove*>(&cl), static_cast<MNRemove*>(&cpu)}) {
        // Created anew for each unit, so the count of four below covers that unit's calls alone.
        testing_support::TraceCapture traces;
        const int pitch = b->GetPitch();
        // Each of the four calls breaks one rule and keeps the others, so a refusal can be put
        // down to that rule. Here the output is the input plane.
        EXPECT_EQ(unit->BilateralRemove(a, gains, 0, lut, a, 0, width, height, Stride(width), pitch, 1.0f, 32, false,
                                        0, 0),
                  OxaResult::InvalidArgument);
        EXPECT_EQ(unit->SeparateRemove(a, gains, 0, shortLut, b, 0, width, height, Stride(width), pitch, 1.0f, 32,
                                       false, 0, 0),
                  OxaResult::InvalidArgument);
        // LUT offset 60 is refused, while the other calls pass 32.
        EXPECT_EQ(unit->BilateralRemove(a, gains, 0, lut, b, 0, width, height, Stride(width), pitch, 1.0f, 60, false,
                                        0, 0),
                  OxaResult::InvalidArgument);
        EXPECT_EQ(unit->BilateralRemove(a, gains, 0, lut, b, 0, width, height, Stride(width), pitch, 1.0f, 32, false,
                                        2, 0),
                  OxaResult::InvalidArgument);
        // The iterator pair narrows the wide text for the failure message, which works because the
        // conditions are plain ASCII.
        for (const wchar_t* condition :
             {L"pInput != pOutput", L"mapOffset == 0 && outputOffset == 0 && offsetX == 0 && offsetY == 0"})
            EXPECT_TRUE(traces.Contains(condition)) << std::string(condition, condition + wcslen(condition));
        // One record per refused call: a second trace for the same refusal would fail here too.
        EXPECT_EQ(traces.Records().size(), 4u);
    }
}

}  // namespace
