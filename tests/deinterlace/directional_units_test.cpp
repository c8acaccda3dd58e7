// The directional deinterlacer's units, CL and CPU: the angle codes of a flat
// field and of leaning and upright edges, the pull-down record's countdown and
// normalisation, chosen missing pixels of the temporal pass (angle choice,
// motion decision and band) and of the chroma pass, the four units chained
// on the same random fields at real sizes (every byte of every store alike),
// and planes that do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/directional_units.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One implementation of each unit.
struct Units {
    const char* name;
    std::unique_ptr<PullDownDetectUnit> pullDown;
    std::unique_ptr<SpatialProcessingUnit> spatial;
    std::unique_ptr<TemporalProcessingUnit> temporal;
    std::unique_ptr<TemporalChromaProcessingUnit> chroma;
};

std::vector<Units> BothUnits(OxaDevice* device) {
    std::vector<Units> all;
    all.push_back({"CL", std::make_unique<PullDownDetectCL>(device, 0), std::make_unique<SpatialProcessingCL>(device, 0),
                   std::make_unique<TemporalProcessingCL>(device, 0),
                   std::make_unique<TemporalChromaProcessingCL>(device, 0)});
    all.push_back({"CPU", std::make_unique<PullDownDetectCPU>(device, 0),
                   std::make_unique<SpatialProcessingCPU>(device, 0), std::make_unique<TemporalProcessingCPU>(device, 0),
                   std::make_unique<TemporalChromaProcessingCPU>(device, 0)});
    return all;
}

// The stores of one filter: angle codes, motion maps, difference maps and the
// record, sized from the output pitch as the filter sizes them.
struct Stores {
    OxaInterfacePtr<OxaImage> spatial;
    OxaInterfacePtr<OxaBuffer> motion[2];
    OxaInterfacePtr<OxaImage> diff[2][2];
    OxaInterfacePtr<OxaBuffer> record;
};

class DirectionalUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    OxaInterfacePtr<OxaImage> Plane(bool chroma, int rowBytes, int rows, const Bytes& bytes) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(chroma ? OxaChannelOrder::RG : OxaChannelOrder::R, OxaChannelType::UnsignedInt8,
                                     OxaTilingMode::Linear, OxaMemoryFlags::None, chroma ? rowBytes / 2 : rowBytes,
                                     rows, &image),
                  OxaResult::Ok);
        if (!image.IsNull() && !bytes.empty()) WritePlane(image.Get(), bytes);
        return image;
    }

    OxaInterfacePtr<OxaBuffer> Buffer(qor_size size) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, size, &buffer), OxaResult::Ok);
        if (!buffer.IsNull()) {
            EXPECT_EQ(buffer->Zero(), OxaResult::Ok);
        }
        return buffer;
    }

    Bytes Read(OxaBuffer* buffer) {
        Bytes bytes(buffer->GetSize());
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, bytes.size(), bytes.data()), OxaResult::Ok);
        return bytes;
    }

    std::vector<oxa_int32> Record(OxaBuffer* buffer) {
        const Bytes bytes = Read(buffer);
        std::vector<oxa_int32> words(8);
        std::memcpy(words.data(), bytes.data(), 32);
        return words;
    }

    void SetRecord(OxaBuffer* buffer, const std::vector<oxa_int32>& words) {
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, 32, words.data()), OxaResult::Ok);
    }

    Stores NewStores(int pitch, int rows) {
        Stores s;
        s.spatial = Plane(false, pitch, 2 * rows, Bytes(static_cast<size_t>(pitch) * 2 * rows, 0));
        for (int i = 0; i < 2; ++i) {
            s.motion[i] = Buffer(static_cast<qor_size>(rows) * ((pitch + 3) / 4));
            for (int j = 0; j < 2; ++j) s.diff[i][j] = Plane(false, pitch, rows, Bytes(static_cast<size_t>(pitch) * rows, 0));
        }
        s.record = Buffer(32);
        return s;
    }

    OxaDeviceImpl* device = nullptr;
};

// A flat field of 128: away from the borders the chosen code is angle 24
// with both flags (0x63) and the alternative angle 0 (0x03); the edge
// missing row (the last of a top field, the first of a bottom field) gets
// 0x03 twice. Rows beyond the field repeat its edge rows, so the rows next
// to the edge row are as flat as the others.
TEST_F(DirectionalUnits, AFlatFieldGetsAngle24AndTheEdgeRowsAngle0) {
    constexpr int kWidth = 64;
    constexpr int kRows = 6;
    for (Units& units : BothUnits(device)) {
        for (oxa_int32 t : {0, 1}) {
            SCOPED_TRACE(testing::Message() << units.name << " t " << t);
            OxaInterfacePtr<OxaImage> field = Plane(false, kWidth, kRows, Bytes(kWidth * kRows, 128));
            OxaInterfacePtr<OxaImage> out = Plane(false, kWidth, 2 * kRows, Bytes(kWidth * 2 * kRows, 0));
            const int pitch = out->GetPitch();
            OxaInterfacePtr<OxaImage> store = Plane(false, pitch, 2 * kRows, {});
            ASSERT_EQ(units.spatial->SpatialProcessing(out.Get(), store.Get(), field.Get(), t), OxaResult::Ok);
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            const Bytes codes = ReadPlane(store.Get());
            const Bytes frame = ReadPlane(out.Get());
            for (int i = 0; i < kRows; ++i) {
                const bool edge = (t == 1 && i == 0) || (t == 0 && i == kRows - 1);
                for (int x = 0; x < kWidth; ++x) {
                    ASSERT_EQ(frame[(2 * i + t) * kWidth + x], 128) << "row " << i << " x " << x;
                    const int chosen = codes[2 * i * pitch + x], alt = codes[(2 * i + 1) * pitch + x];
                    if (edge) {
                        ASSERT_EQ(chosen, 0x03) << "row " << i << " x " << x;
                        ASSERT_EQ(alt, 0x03) << "row " << i << " x " << x;
                    } else if (x >= 13 && x < kWidth - 13) {
                        ASSERT_EQ(chosen, 0x63) << "row " << i << " x " << x;
                        ASSERT_EQ(alt, 0x03) << "row " << i << " x " << x;
                    }
                }
            }
        }
    }
}

// Edges leaning two pixels per field row, one way and the other: at the
// pixel of the missing row where the edge crosses, angle 2 matches every row
// pair exactly (all four SADs 0) while the smoothness terms are still 0, so
// the chosen code is +2 (0x0B) for an edge moving left downwards and -2
// (0xFB) for one moving right; the gradient of 160 there keeps the low search
// out.
// A soft upright step (100 to 140) five pixels right of the pixel: columns
// x - 3 .. x + 4 are flat, so every low-search displacement of 0 to 3 rates 0
// and the last of them (+3, ties going to the later) wins, while every
// displacement of 4 or more reaches the gradient of 40 (rating 48.2 or more)
// and loses. The rating of 0 passes the vertical test, but a displacement of
// 3 (angle 6) is too small to be used: the code comes from the angle search,
// whose angle 0 costs nothing (its first candidate reads only flat columns),
// and is 0x03, not the 0x1B of angle 6.
TEST_F(DirectionalUnits, AnEdgeGetsTheAngleOfItsLean) {
    constexpr int kWidth = 32, kRows = 6, kRow = 2, kX = 16;
    struct Case {
        const char* name;
        int edgeAtRow0, step;  // the edge of field row r is at edgeAtRow0 + step x r
        int code;
        std::uint8_t left = 40, right = 200;
    };
    const Case cases[] = {{"moving left", 21, -2, 0x0B},
                          {"moving right", 11, 2, 0xFB},
                          {"soft upright step, low search at displacement 3", kX + 5, 0, 0x03, 100, 140}};
    for (const Case& c : cases) {
        Bytes field(kWidth * kRows);
        for (int r = 0; r < kRows; ++r)
            for (int x = 0; x < kWidth; ++x) field[r * kWidth + x] = x >= c.edgeAtRow0 + c.step * r ? c.right : c.left;
        for (Units& units : BothUnits(device)) {
            SCOPED_TRACE(testing::Message() << units.name << " " << c.name);
            OxaInterfacePtr<OxaImage> in = Plane(false, kWidth, kRows, field);
            OxaInterfacePtr<OxaImage> out = Plane(false, kWidth, 2 * kRows, Bytes(kWidth * 2 * kRows, 0));
            const int pitch = out->GetPitch();
            OxaInterfacePtr<OxaImage> store = Plane(false, pitch, 2 * kRows, {});
            ASSERT_EQ(units.spatial->SpatialProcessing(out.Get(), store.Get(), in.Get(), 0), OxaResult::Ok);
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            EXPECT_EQ(int{ReadPlane(store.Get())[2 * kRow * pitch + kX]}, c.code);
        }
    }
}

// Fields of 24 x 6 pixels (six texels) around the missing row of a top
// field; codes and the past difference map, kSceneWidth wide, are spread
// over the stores' pitch.
constexpr int kSceneWidth = 24, kSceneRows = 6;

struct TemporalScene {
    Bytes curr, prev1, next1, next2, codes, pastDiff;
    oxa_int32 mode;
};

TemporalScene UniformScene(std::uint8_t curr, std::uint8_t prev1, std::uint8_t next1, oxa_int32 mode) {
    const size_t size = kSceneWidth * kSceneRows;
    return {Bytes(size, curr), Bytes(size, prev1), Bytes(size, next1), Bytes(size, curr),
            Bytes(2 * size, 0x03), Bytes(size, 0), mode};
}

struct TemporalRun {
    Bytes out;       // kSceneWidth x 2 kSceneRows
    Bytes motion;    // rows of pitch / 4 bytes
    Bytes futrDiff;  // rows of pitch bytes
    int pitch;
    int Code(int i, int x) const { return (motion[i * (pitch / 4) + x / 4] >> (2 * (x % 4))) & 3; }
};

Bytes SpreadRows(const Bytes& packed, int pitch, std::uint8_t fill) {
    const int rows = static_cast<int>(packed.size()) / kSceneWidth;
    Bytes spread(static_cast<size_t>(pitch) * rows, fill);
    for (int r = 0; r < rows; ++r)
        std::copy_n(packed.begin() + r * kSceneWidth, kSceneWidth, spread.begin() + r * pitch);
    return spread;
}

class DirectionalTemporal : public DirectionalUnits {
protected:
    TemporalRun Run(Units& units, const TemporalScene& scene) {
        OxaInterfacePtr<OxaImage> curr = Plane(false, kSceneWidth, kSceneRows, scene.curr);
        OxaInterfacePtr<OxaImage> prev1 = Plane(false, kSceneWidth, kSceneRows, scene.prev1);
        OxaInterfacePtr<OxaImage> prev2 = Plane(false, kSceneWidth, kSceneRows, scene.curr);
        OxaInterfacePtr<OxaImage> next1 = Plane(false, kSceneWidth, kSceneRows, scene.next1);
        OxaInterfacePtr<OxaImage> next2 = Plane(false, kSceneWidth, kSceneRows, scene.next2);
        OxaInterfacePtr<OxaImage> out = Plane(false, kSceneWidth, 2 * kSceneRows, Bytes(2 * scene.curr.size(), 0));
        TemporalRun run;
        run.pitch = out->GetPitch();
        Stores s = NewStores(run.pitch, kSceneRows);
        WritePlane(s.spatial.Get(), SpreadRows(scene.codes, run.pitch, 0x03));
        WritePlane(s.diff[0][0].Get(), SpreadRows(scene.pastDiff, run.pitch, 0));
        EXPECT_EQ(units.temporal->TemporalProcessing(out.Get(), s.spatial.Get(), s.motion[0].Get(), s.diff[0][0].Get(),
                                                     s.diff[1][0].Get(), s.record.Get(), curr.Get(), prev1.Get(),
                                                     prev2.Get(), next1.Get(), next2.Get(), scene.mode),
                  OxaResult::Ok);
        run.out = ReadPlane(out.Get());
        run.motion = Read(s.motion[0].Get());
        run.futrDiff = ReadPlane(s.diff[1][0].Get());
        return run;
    }
};

constexpr oxa_int32 kWarmUp = 4 << 1;

// Isolated angle-4 codes (0x13) among angle-0 codes, alternatives all angle
// 0: an interior pixel whose best angle no neighbour shares takes its
// alternative, one with two neighbours of its sign keeps its best, and edge
// texels and edge rows always keep their best. Row T is 40 but 200 two
// pixels right of each marked pixel, row B 200, so angle 4 interpolates 200
// and angle 0 (40 + 200) / 2 = 120. Warm-up in a bright area outputs the
// interpolation itself.
TEST_F(DirectionalTemporal, EdgeTexelsAndRowsKeepTheirBestAngle) {
    struct Marked {
        const char* name;
        int i, x;
        int expected;
    };
    const Marked marked[] = {
        {"interior, alone", 2, 8, 120},    {"interior, two alike", 2, 16, 200}, {"first texel", 2, 2, 200},
        {"last texel", 2, 21, 200},        {"first row", 0, 8, 200},
    };
    TemporalScene scene = UniformScene(200, 200, 200, kWarmUp);
    for (int x = 0; x < kSceneWidth; ++x) scene.curr[x] = scene.curr[2 * kSceneWidth + x] = 40;
    for (const Marked& m : marked) {
        scene.curr[m.i * kSceneWidth + m.x + 2] = 200;
        scene.codes[2 * m.i * kSceneWidth + m.x] = 0x13;
    }
    scene.codes[2 * 2 * kSceneWidth + 15] = scene.codes[2 * 2 * kSceneWidth + 17] = 0x13;
    for (Units& units : BothUnits(device)) {
        const TemporalRun run = Run(units, scene);
        for (const Marked& m : marked)
            EXPECT_EQ(int{run.out[(2 * m.i + 1) * kSceneWidth + m.x]}, m.expected) << units.name << ", " << m.name;
    }
}

// The first missing row keeps its best angle. Pixel 8 between row T (40) and
// row B (200), one or two bytes of T set: an angle a >= 0 takes T right of the pixel
// and B left of it, a < 0 the other way round; an odd angle the pairs
// x + h, x + h + 1 and x - h, x - h - 1. Its two sums (400 and 320) with 2 T and
// 2 B (80, 400) without the largest and least: m2 = 720, (4 m2 + 2) / 16 = 180;
// an even angle's sums of 400 each give 200.
TEST_F(DirectionalTemporal, OddAndNegativeAnglesReadTheirPairsFromBothRows) {
    struct Case {
        const char* name;
        std::uint8_t code;
        int first, second;  // the columns of row T set to 200 and 120
        int expected;
    };
    const Case cases[] = {{"angle -3", 0xF7, 7, 6, 180}, {"angle 5", 0x17, 10, 11, 180}, {"angle -4", 0xF3, 6, 6, 200}};
    for (const Case& c : cases) {
        TemporalScene scene = UniformScene(200, 200, 200, kWarmUp);
        for (int x = 0; x < kSceneWidth; ++x) scene.curr[x] = 40;
        scene.curr[c.second] = 120;
        scene.curr[c.first] = 200;
        scene.codes[8] = c.code;
        for (Units& units : BothUnits(device))
            EXPECT_EQ(int{Run(units, scene).out[kSceneWidth + 8]}, c.expected) << units.name << ", " << c.name;
    }
}

// One pixel (field row 2, x 8) in uniform fields, its motion made by the
// next-but-one field (one byte of 170 in its window: fd = 80 >> 2 = 20) and
// by the past difference map (pd). Curr 90, prev1 105, next1 110: lum 91,
// contrast 1, thr 11, cc 20; below 16 a difference counts as still. The
// output, the motion code (2 F + P) and the future difference (fd).
TEST_F(DirectionalTemporal, TheMotionDecisionPicksTheWeaveAndItsBand) {
    struct Case {
        const char* name;
        oxa_int32 mode;
        bool nextMoves;
        std::uint8_t pd;
        int out, code, fd;
        std::uint8_t curr = 90, prev1 = 105, next1 = 110;
    };
    const Case cases[] = {
        {"still both ways: the average +- 5", 0, false, 0, 103, 3, 0},
        {"still toward next: next1 - 5", 0, false, 20, 105, 2, 0},
        {"still toward prev: prev1 - 5", 0, true, 0, 100, 1, 20},
        {"moving both ways: the interpolation", 0, true, 20, 90, 0, 20},
        {"warm-up, bright: the interpolation", kWarmUp, false, 0, 90, 0, 0},
        {"warm-up, dark (lum 21): the average 35 - 10", kWarmUp, false, 0, 25, 3, 0, 20, 30, 40},
    };
    constexpr int kI = 2, kX = 8;
    for (const Case& c : cases) {
        TemporalScene scene = UniformScene(c.curr, c.prev1, c.next1, c.mode);
        if (c.nextMoves) scene.next2[kI * kSceneWidth + kX] = 170;
        scene.pastDiff[kI * kSceneWidth + kX] = c.pd;
        for (Units& units : BothUnits(device)) {
            SCOPED_TRACE(testing::Message() << units.name << ", " << c.name);
            const TemporalRun run = Run(units, scene);
            EXPECT_EQ(int{run.out[(2 * kI + 1) * kSceneWidth + kX]}, c.out);
            EXPECT_EQ(run.Code(kI, kX), c.code);
            EXPECT_EQ(int{run.futrDiff[kI * run.pitch + kX]}, c.fd);
        }
    }
}

// The missing chroma row of a top field between rows of 40 and 80 (spatial
// 60), prev 100, next 140. Each word's pairs take the AND of the motion codes
// of their two luma pixels in both map rows: all 0 -> spatial; 3 -> (next +
// prev) / 2; 2 -> next; 1 -> prev; codes set in one row only -> spatial.
TEST_F(DirectionalUnits, ChromaFollowsTheMotionCodesOfItsLumaPixels) {
    constexpr int kPairs = 8, kRows = 3;
    const std::uint8_t row0[4] = {0x00, 0x6F, 0x5B, 0xF0};  // lane codes (0 0 0 0) (3 3 2 1) (3 2 1 1) (0 0 3 3)
    const std::uint8_t row1[4] = {0x00, 0xFF, 0xFF, 0x0F};  //            (0 0 0 0) (3 3 3 3) (3 3 3 3) (3 3 0 0)
    const Bytes expected = {60, 60, 60, 60, 120, 120, 60, 60, 140, 140, 100, 100, 60, 60, 60, 60};
    Bytes curr(2 * kPairs * kRows);
    for (int r = 0; r < kRows; ++r) std::fill_n(curr.begin() + r * 2 * kPairs, 2 * kPairs, 40 + 40 * r);
    for (Units& units : BothUnits(device)) {
        SCOPED_TRACE(units.name);
        OxaInterfacePtr<OxaImage> field = Plane(true, 2 * kPairs, kRows, curr);
        OxaInterfacePtr<OxaImage> prev = Plane(true, 2 * kPairs, kRows, Bytes(curr.size(), 100));
        OxaInterfacePtr<OxaImage> next = Plane(true, 2 * kPairs, kRows, Bytes(curr.size(), 140));
        OxaInterfacePtr<OxaImage> out = Plane(true, 2 * kPairs, 2 * kRows, Bytes(2 * curr.size(), 0));
        const int rowBytes = out->GetPitch() / 4;
        OxaInterfacePtr<OxaBuffer> map = Buffer(static_cast<qor_size>(rowBytes) * 2 * kRows);
        Bytes mapBytes(map->GetSize(), 0);
        std::copy_n(row0, 4, mapBytes.begin());
        std::copy_n(row1, 4, mapBytes.begin() + rowBytes);
        ASSERT_EQ(map->CopyFromHost(OxaSync::Blocking, mapBytes.size(), mapBytes.data()), OxaResult::Ok);
        ASSERT_EQ(units.chroma->TemporalChromaProcessing(out.Get(), map.Get(), field.Get(), prev.Get(), next.Get(), 0),
                  OxaResult::Ok);
        ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
        const Bytes plane = ReadPlane(out.Get());
        EXPECT_EQ(Bytes(plane.begin() + 2 * kPairs, plane.begin() + 4 * kPairs), expected);
    }
}

// The countdown after a detection: sums injected into word 4t + 1 before
// each field's temporal pass give the states 3, 2, 1 and 0 on consecutive
// fields, seen as the countdown c - 1 each field writes into the other
// parity's group (together with the move of that group's sum). The
// normalisation counts the launch's blocks: 23 at 720 bytes and 8 rows, so a
// sum of 32 x 23 is a detection and one less is not; a field narrower than a
// word has no blocks and divides by nothing.
TEST_F(DirectionalUnits, ThePullDownCountdownAndItsNormalisation) {
    struct Case {
        int width;
        std::vector<oxa_int32> sums;       // word 4t + 1 before field k (t = k % 2)
        std::vector<oxa_int32> countdown;  // word 4(1 - t) + 2 after field k
    };
    const Case cases[] = {
        {720, {736, 0, 736, 0, 736}, {2, 1, 0, -1, -2}},
        {720, {735, 0, 735}, {-1, -2, -3}},
        {2, {5, 0, 5}, {2, 1, 0}},
    };
    constexpr int kRows = 8;
    for (const Case& c : cases) {
        for (Units& units : BothUnits(device)) {
            SCOPED_TRACE(testing::Message() << units.name << " width " << c.width);
            std::mt19937 random(5);
            Bytes bytes(static_cast<size_t>(c.width) * kRows);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
            // The five fields: the same bytes in planes of their own.
            std::vector<OxaInterfacePtr<OxaImage>> f;
            for (int k = 0; k < 5; ++k) f.push_back(Plane(false, c.width, kRows, bytes));
            OxaInterfacePtr<OxaImage> out = Plane(false, c.width, 2 * kRows, Bytes(bytes.size() * 2, 0));
            Stores s = NewStores(out->GetPitch(), kRows);
            std::vector<oxa_int32> words(8, 0);
            for (size_t k = 0; k < c.sums.size(); ++k) {
                const int t = static_cast<int>(k % 2);
                words[4 * t + 1] = c.sums[k];
                SetRecord(s.record.Get(), words);
                ASSERT_EQ(units.temporal->TemporalProcessing(out.Get(), s.spatial.Get(), s.motion[t].Get(),
                                                             s.diff[0][t].Get(), s.diff[1][t].Get(), s.record.Get(),
                                                             f[0].Get(), f[1].Get(), f[2].Get(), f[3].Get(),
                                                             f[4].Get(), t),
                          OxaResult::Ok);
                const std::vector<oxa_int32> after = Record(s.record.Get());
                const int other = 4 * (1 - t);
                EXPECT_EQ(after[other + 2], c.countdown[k]) << "field " << k;
                EXPECT_EQ(after[other], words[other + 1]) << "field " << k;
                EXPECT_EQ(after[other + 1], 0) << "field " << k;
                EXPECT_EQ(after[other + 3], 0) << "field " << k;
                EXPECT_EQ(std::vector<oxa_int32>(after.begin() + 4 * t, after.begin() + 4 * t + 4),
                          std::vector<oxa_int32>(words.begin() + 4 * t, words.begin() + 4 * t + 4))
                    << "field " << k;
                words = after;
            }
        }
    }
}

// Random fields (and the next field of the same parity close to the current
// one) through all four units field after field, with the parity
// alternating, warm-up and after: CL and CPU give the same output planes,
// codes, motion maps, difference maps and records, byte for byte, with the
// temporal and chroma units called in turn and through TemporalFrame (one
// launch for both on CL). The widths
// take both builds (HD1 from 1280) and rows whose last word is partial (854),
// HD1 also with a partial last span and group of rows (1366 x 33);
// odd field heights count the last row twice in the pull-down sum.
TEST_F(DirectionalUnits, ClAndCpuAgreeOnRandomFields) {
    struct Size {
        int width;
        int rows;
        int fields;
    };
    const Size sizes[] = {{720, 240, 7}, {854, 240, 7}, {1920, 540, 3}, {1366, 33, 3}, {854, 33, 8}, {30, 7, 8}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.rows);
        std::mt19937 random(static_cast<unsigned>(size.width + size.rows));
        const int chromaRows = (size.rows + 1) / 2;
        std::vector<Bytes> luma, chroma;
        for (int k = 0; k < size.fields + 4; ++k) {
            Bytes y(static_cast<size_t>(size.width) * size.rows), uv(static_cast<size_t>(size.width) * chromaRows);
            for (size_t i = 0; i < y.size(); ++i)
                y[i] = k >= 2 && random() % 4 ? static_cast<std::uint8_t>(luma[k - 2][i] + random() % 9)
                                              : static_cast<std::uint8_t>(random());
            for (auto& b : uv) b = static_cast<std::uint8_t>(random());
            luma.push_back(y);
            chroma.push_back(uv);
        }
        std::vector<std::vector<Bytes>> results;
        std::vector<std::string> ways;
        for (bool together : {false, true}) {
            for (Units& units : BothUnits(device)) {
                ways.push_back(std::string(units.name) + (together ? " TemporalFrame" : " in turn"));
                std::vector<OxaInterfacePtr<OxaImage>> fieldsY, fieldsUV;
                for (size_t k = 0; k < luma.size(); ++k) {
                    fieldsY.push_back(Plane(false, size.width, size.rows, luma[k]));
                    fieldsUV.push_back(Plane(true, size.width, chromaRows, chroma[k]));
                }
                OxaInterfacePtr<OxaImage> outY = Plane(false, size.width, 2 * size.rows, {});
                OxaInterfacePtr<OxaImage> outUV = Plane(true, size.width, size.rows, {});
                WritePlane(outY.Get(), PatternFor(outY.Get(), 1));
                WritePlane(outUV.Get(), PatternFor(outUV.Get(), 2));
                Stores s = NewStores(outY->GetPitch(), size.rows);
                std::vector<Bytes> seen;
                for (int f = 0; f < size.fields; ++f) {
                    const int t = f % 2;
                    const int c = f + 2;
                    const oxa_int32 mode = t | ((f < 5 ? 4 : 0) << 1);
                    const int past = (f / 2) % 2;
                    ASSERT_EQ(units.pullDown->PullDownDetect(s.record.Get(), fieldsY[c].Get(), fieldsY[c + 2].Get(), t),
                              OxaResult::Ok);
                    ASSERT_EQ(units.spatial->SpatialProcessing(outY.Get(), s.spatial.Get(), fieldsY[c].Get(), t),
                              OxaResult::Ok);
                    if (together) {
                        const DirChromaPlanes chromaPlanes{outUV.Get(), s.motion[t].Get(), fieldsUV[c].Get(),
                                                           fieldsUV[c - 1].Get(), fieldsUV[c + 1].Get()};
                        ASSERT_EQ(units.temporal->TemporalFrame(
                                      outY.Get(), s.spatial.Get(), s.motion[t].Get(), s.diff[past][t].Get(),
                                      s.diff[1 - past][t].Get(), s.record.Get(), fieldsY[c].Get(), fieldsY[c - 1].Get(),
                                      fieldsY[c - 2].Get(), fieldsY[c + 1].Get(), fieldsY[c + 2].Get(), mode,
                                      units.chroma.get(), chromaPlanes),
                                  OxaResult::Ok);
                    } else {
                        ASSERT_EQ(units.temporal->TemporalProcessing(
                                      outY.Get(), s.spatial.Get(), s.motion[t].Get(), s.diff[past][t].Get(),
                                      s.diff[1 - past][t].Get(), s.record.Get(), fieldsY[c].Get(), fieldsY[c - 1].Get(),
                                      fieldsY[c - 2].Get(), fieldsY[c + 1].Get(), fieldsY[c + 2].Get(), mode),
                                  OxaResult::Ok);
                        ASSERT_EQ(units.chroma->TemporalChromaProcessing(outUV.Get(), s.motion[t].Get(),
                                                                         fieldsUV[c].Get(), fieldsUV[c - 1].Get(),
                                                                         fieldsUV[c + 1].Get(), t),
                                  OxaResult::Ok);
                    }
                    ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
                    seen.push_back(ReadPlane(outY.Get()));
                    seen.push_back(ReadPlane(outUV.Get()));
                    seen.push_back(ReadPlane(s.spatial.Get()));
                    seen.push_back(Read(s.motion[t].Get()));
                    seen.push_back(ReadPlane(s.diff[1 - past][t].Get()));
                    seen.push_back(Read(s.record.Get()));
                }
                results.push_back(seen);
            }
        }
        ASSERT_EQ(results.size(), 4u);
        const char* what[] = {"luma", "chroma", "codes", "motion map", "difference map", "record"};
        for (size_t w = 1; w < results.size(); ++w) {
            for (size_t i = 0; i < results[0].size(); ++i) {
                if (results[0][i] == results[w][i]) continue;
                size_t at = 0;
                while (at < results[0][i].size() && results[0][i][at] == results[w][i][at]) ++at;
                ADD_FAILURE() << ways[w] << " against " << ways[0] << ": field " << i / 6 << " " << what[i % 6]
                              << " differs first at byte " << at << " of " << results[0][i].size();
            }
        }
    }
}

}  // namespace
