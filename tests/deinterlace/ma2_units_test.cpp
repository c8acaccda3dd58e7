// The MA2 luma and chroma units, CL and CPU: the maths on chosen values, still
// areas, the fourth byte's bias, the motion carried in the maps (luma history,
// chroma decay, the edge rows), the two implementations on the same random
// fields at real widths with the motion maps carried, and bad planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/ma2_units.h"
#include "qor/surface.h"
#include "support/device_fixture.h"
#include "support/padded_plane.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kGuard = 0xA5;

class MA2Units : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    // A field plane (R, or RG of width / 2 pixels) holding bytes.
    OxaInterfacePtr<OxaImage> Field(bool chroma, int rowBytes, int rows, const Bytes& bytes) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(chroma ? OxaChannelOrder::RG : OxaChannelOrder::R, OxaChannelType::UnsignedInt8,
                                     OxaTilingMode::Linear, OxaMemoryFlags::None, chroma ? rowBytes / 2 : rowBytes,
                                     rows, &image),
                  OxaResult::Ok);
        if (!image.IsNull()) WritePlane(image.Get(), bytes);
        return image;
    }

    // A cleared motion map of texels 4-byte texels by rows.
    OxaInterfacePtr<OxaImage> Map(int texels, int rows) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                     OxaMemoryFlags::ReadWrite, texels, rows, &image),
                  OxaResult::Ok);
        if (!image.IsNull()) {
            EXPECT_EQ(image->Zero(), OxaResult::Ok);
        }
        return image;
    }

    OxaDeviceImpl* device = nullptr;
};

// The four units under test, each with its name.
struct Implementation {
    const char* name;
    bool chroma;
    std::unique_ptr<MotionAdaptiveUnit> unit;
};

std::vector<Implementation> Implementations(OxaDevice* device, bool chroma) {
    std::vector<Implementation> all;
    if (chroma) {
        all.push_back({"chroma CL", true, std::make_unique<MA2ChromaProcessingCL>(device, 0)});
        all.push_back({"chroma CPU", true, std::make_unique<MA2ChromaProcessingCPU>(device, 0)});
    } else {
        all.push_back({"luma CL", false, std::make_unique<MA2LumaProcessingCL>(device, 0)});
        all.push_back({"luma CPU", false, std::make_unique<MA2LumaProcessingCPU>(device, 0)});
    }
    return all;
}

// A field of rows rows whose rows alternate between a and b (row 0 is a), and
// constant prev and next fields; with isOdd 0 the missing output row 1 sits
// between curr rows 0 (a) and 1 (b).
struct ValueCase {
    bool chroma;
    int prev;
    int next;
    int a;
    int b;
    int expected;  // every byte of output row 1
};

TEST_F(MA2Units, MissingPixelsOfChosenValues) {
    const ValueCase cases[] = {
        {false, 0, 16, 100, 100, 100},  // motion 16/255 with |a - b| small: the vertical average
        {false, 0, 15, 100, 100, 15},   // motion below 16/255 counts as none: the next field
        {false, 0, 16, 100, 140, 16},   // |a - b| large and motion at the threshold: still the next field
        {true, 0, 255, 100, 101, 100},  // 100.5 truncated to half precision rounds down
    };
    constexpr int kRowBytes = 8;
    constexpr int kRows = 2;
    for (const ValueCase& c : cases) {
        Bytes curr(kRowBytes * kRows);
        for (int i = 0; i < kRowBytes * kRows; ++i) curr[i] = static_cast<std::uint8_t>(i < kRowBytes ? c.a : c.b);
        for (Implementation& impl : Implementations(device, c.chroma)) {
            SCOPED_TRACE(testing::Message() << impl.name << " prev " << c.prev << " next " << c.next << " a " << c.a
                                            << " b " << c.b);
            OxaInterfacePtr<OxaImage> prev = Field(c.chroma, kRowBytes, kRows, Bytes(kRowBytes * kRows, c.prev));
            OxaInterfacePtr<OxaImage> next = Field(c.chroma, kRowBytes, kRows, Bytes(kRowBytes * kRows, c.next));
            OxaInterfacePtr<OxaImage> field = Field(c.chroma, kRowBytes, kRows, curr);
            OxaInterfacePtr<OxaImage> out = Field(c.chroma, kRowBytes, 2 * kRows, Bytes(kRowBytes * 2 * kRows, 0));
            OxaInterfacePtr<OxaImage> map = Map(2, 2 * kRows), tmp = Map(2, 2 * kRows);
            ASSERT_EQ(impl.unit->Execute(out.Get(), prev.Get(), field.Get(), next.Get(), map.Get(), tmp.Get(), 0),
                      OxaResult::Ok);
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            const Bytes result = ReadPlane(out.Get());
            for (int x = 0; x < kRowBytes; ++x) {
                EXPECT_EQ(result[x], c.a) << "curr row, byte " << x;
                EXPECT_EQ(result[kRowBytes + x], c.expected) << "missing row, byte " << x;
            }
        }
    }
}

// With prev = next (luma: within 15 of it) and no stored motion, every missing
// byte is the next field's, whatever the current field holds.
TEST_F(MA2Units, AStillAreaOnFirstUseShowsTheNextField) {
    constexpr int kRowBytes = 74;
    constexpr int kRows = 5;
    std::mt19937 random(3);
    for (bool chroma : {false, true}) {
        for (oxa_int32 isOdd : {0, 1}) {
            Bytes curr(kRowBytes * kRows), next(kRowBytes * kRows), prev(kRowBytes * kRows);
            for (std::size_t i = 0; i < curr.size(); ++i) {
                curr[i] = static_cast<std::uint8_t>(random());
                next[i] = static_cast<std::uint8_t>(16 + random() % 224);
                prev[i] = static_cast<std::uint8_t>(chroma ? next[i] : next[i] + static_cast<int>(random() % 31) - 15);
            }
            for (Implementation& impl : Implementations(device, chroma)) {
                SCOPED_TRACE(testing::Message() << impl.name << " isOdd " << isOdd);
                OxaInterfacePtr<OxaImage> inPrev = Field(chroma, kRowBytes, kRows, prev);
                OxaInterfacePtr<OxaImage> inCurr = Field(chroma, kRowBytes, kRows, curr);
                OxaInterfacePtr<OxaImage> inNext = Field(chroma, kRowBytes, kRows, next);
                OxaInterfacePtr<OxaImage> out = Field(chroma, kRowBytes, 2 * kRows, Bytes(kRowBytes * 2 * kRows));
                const int texels = (kRowBytes + 3) / 4;
                OxaInterfacePtr<OxaImage> map = Map(texels, 2 * kRows), tmp = Map(texels, 2 * kRows);
                ASSERT_EQ(impl.unit->Execute(out.Get(), inPrev.Get(), inCurr.Get(), inNext.Get(), map.Get(), tmp.Get(),
                                             isOdd),
                          OxaResult::Ok);
                ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
                const Bytes result = ReadPlane(out.Get());
                for (int r = 0; r < kRows; ++r) {
                    const int missing = 2 * r + 1 - isOdd;
                    ASSERT_TRUE(std::equal(next.begin() + r * kRowBytes, next.begin() + (r + 1) * kRowBytes,
                                           result.begin() + missing * kRowBytes))
                        << "missing row " << missing;
                    ASSERT_TRUE(std::equal(curr.begin() + r * kRowBytes, curr.begin() + (r + 1) * kRowBytes,
                                           result.begin() + (2 * r + isOdd) * kRowBytes))
                        << "curr row " << 2 * r + isOdd;
                }
            }
        }
    }
}

// Fields of kSceneBytes bytes a row, each row one value (curr per field row,
// prev and next throughout), and the map preset per output row; the
// temporary map starts equal to it, as the filter keeps the pair. Each run
// gives the output plane and the map after it; the map carries over.
constexpr int kSceneBytes = 8;

struct MapScene {
    bool chroma;
    oxa_int32 isOdd;
    std::vector<int> curr;  // per field row
    int prev, next;
    std::vector<int> map;   // per output row
};

struct MapRun {
    Bytes out, map;
    int OutAt(int row, int x) const { return out[row * kSceneBytes + x]; }
    int MapAt(int row, int x) const { return map[row * kSceneBytes + x]; }
};

Bytes RowsOf(const std::vector<int>& values) {
    Bytes bytes;
    for (int v : values) bytes.insert(bytes.end(), kSceneBytes, static_cast<std::uint8_t>(v));
    return bytes;
}

class MA2Maps : public MA2Units {
protected:
    std::vector<MapRun> Run(MotionAdaptiveUnit& unit, const MapScene& s, int runs) {
        const int rows = static_cast<int>(s.curr.size());
        OxaInterfacePtr<OxaImage> prev = Field(s.chroma, kSceneBytes, rows, Bytes(kSceneBytes * rows, s.prev));
        OxaInterfacePtr<OxaImage> next = Field(s.chroma, kSceneBytes, rows, Bytes(kSceneBytes * rows, s.next));
        OxaInterfacePtr<OxaImage> curr = Field(s.chroma, kSceneBytes, rows, RowsOf(s.curr));
        OxaInterfacePtr<OxaImage> out = Field(s.chroma, kSceneBytes, 2 * rows, Bytes(kSceneBytes * 2 * rows, 0));
        OxaInterfacePtr<OxaImage> map = Map(kSceneBytes / 4, 2 * rows), tmp = Map(kSceneBytes / 4, 2 * rows);
        WritePlane(map.Get(), RowsOf(s.map));
        WritePlane(tmp.Get(), RowsOf(s.map));
        std::vector<MapRun> seen;
        for (int k = 0; k < runs; ++k) {
            EXPECT_EQ(unit.Execute(out.Get(), prev.Get(), curr.Get(), next.Get(), map.Get(), tmp.Get(), s.isOdd),
                      OxaResult::Ok);
            EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
            seen.push_back({ReadPlane(out.Get()), ReadPlane(map.Get())});
        }
        return seen;
    }
};

// a = 17 and b = 48 average to 32.5: the bias of the first three bytes of each
// group of four leaves 32, the fourth byte's twice as large one gives 33. The
// stored motion carries the same bias: a still pixel whose neighbours hold
// 178 stores 178 x 144 / 255 = 100.52, of which half precision keeps 100.48
// plus 0.016 (100) for the first three bytes and 100.54 plus 0.031 (101) for
// the fourth.
TEST_F(MA2Maps, TheFourthByteOfEachGroupCarriesTheLargerBias) {
    struct Case {
        MapScene scene;
        int out, outFourth, stored, storedFourth;
    };
    const Case cases[] = {
        {{false, 0, {17, 48}, 0, 16, {0, 0, 0, 0}}, 32, 33, 16, 16},
        {{false, 0, {100, 100}, 100, 100, {178, 0, 178, 0}}, 100, 100, 100, 101},
    };
    for (const Case& c : cases) {
        for (Implementation& impl : Implementations(device, false)) {
            SCOPED_TRACE(testing::Message() << impl.name << " stored " << c.stored);
            const MapRun run = Run(*impl.unit, c.scene, 1)[0];
            for (int x = 0; x < kSceneBytes; ++x) {
                EXPECT_EQ(run.OutAt(1, x), x % 4 == 3 ? c.outFourth : c.out) << "byte " << x;
                EXPECT_EQ(run.MapAt(1, x), x % 4 == 3 ? c.storedFourth : c.stored) << "byte " << x;
            }
        }
    }
}

// Luma motion history at the missing row 1: the smaller of the two curr rows'
// stored motions (rows 0 and 2) or the pixel's own (row 1), times 144 / 255.
// Still fields (prev = next = 100) and a = 160, b = 240, so the output blends
// from next (100) toward the average (200) by alpha = (motion - 16/255) x 8.
TEST_F(MA2Maps, TheLumaHistoryIsTheSmallerNeighbourOrTheOwnMotion) {
    struct Case {
        const char* name;
        int m1, m1Other, m2;
        int out, stored;
    };
    const Case cases[] = {
        {"one neighbour still: no history", 255, 0, 0, 100, 0},
        {"neighbours 40 and 60: 22.6 of motion, alpha 0.21", 40, 60, 0, 121, 23},
        {"own 100 above them: 56.5, alpha 1", 40, 60, 100, 200, 56},
    };
    for (const Case& c : cases) {
        for (Implementation& impl : Implementations(device, false)) {
            SCOPED_TRACE(testing::Message() << impl.name << ", " << c.name);
            const MapRun run = Run(*impl.unit, {false, 0, {160, 240}, 100, 100, {c.m1, c.m2, c.m1Other, 0}}, 1)[0];
            EXPECT_EQ(run.OutAt(1, 0), c.out);
            EXPECT_EQ(run.MapAt(1, 0), c.stored);
        }
    }
}

// Still chroma (prev = next = 100) under a current field of 200 with 200
// stored: each repetition takes 40/255 off the motion (200, 160, .. 0), and
// the output, clamped to 100 +- the motion, follows it down once the band is
// narrower than 100.
TEST_F(MA2Maps, ChromaMotionDecaysBy40EachRepetition) {
    const int stored[] = {160, 120, 80, 40, 0};
    const int out[] = {200, 200, 180, 140, 100};
    for (Implementation& impl : Implementations(device, true)) {
        SCOPED_TRACE(impl.name);
        const std::vector<MapRun> runs = Run(*impl.unit, {true, 0, {200, 200}, 100, 100, {0, 200, 0, 200}}, 5);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(runs[k].MapAt(1, 0), stored[k]) << "repetition " << k;
            EXPECT_EQ(runs[k].OutAt(1, 0), out[k]) << "repetition " << k;
        }
    }
}

// Two field rows of 100 and 200: with isOdd 0 the last missing row, with
// isOdd 1 the first, has only the edge row beside it (B = r), so full motion
// gives that row's value; between the rows the average is 150. Still fields
// of 100 with 100 stored in the curr row next to the edge: the edge pixel
// finds it as both neighbours (motion 56), the other pixel finds 0 beside it.
TEST_F(MA2Maps, EdgeRowsTakeTheFieldsEdgeRowForB) {
    struct Case {
        const char* name;
        MapScene scene;
        std::vector<int> out, map;
    };
    const Case cases[] = {
        {"moving, isOdd 0", {false, 0, {100, 200}, 0, 255, {0, 0, 0, 0}}, {100, 150, 200, 200}, {0, 255, 0, 255}},
        {"moving, isOdd 1", {false, 1, {100, 200}, 0, 255, {0, 0, 0, 0}}, {100, 100, 150, 200}, {255, 0, 255, 0}},
        {"still, isOdd 0", {false, 0, {100, 100}, 100, 100, {0, 0, 100, 0}}, {100, 100, 100, 100}, {0, 0, 100, 56}},
        {"still, isOdd 1", {false, 1, {100, 100}, 100, 100, {0, 100, 0, 0}}, {100, 100, 100, 100}, {56, 100, 0, 0}},
    };
    for (const Case& c : cases) {
        for (Implementation& impl : Implementations(device, false)) {
            SCOPED_TRACE(testing::Message() << impl.name << ", " << c.name);
            const MapRun run = Run(*impl.unit, c.scene, 1)[0];
            for (int row = 0; row < 4; ++row) {
                EXPECT_EQ(run.OutAt(row, 0), c.out[row]) << "output row " << row;
                EXPECT_EQ(run.MapAt(row, 0), c.map[row]) << "map row " << row;
            }
        }
    }
}

// CAF7's luma kernel shares their launch.
TEST_F(MA2Units, TheKernelsAreCompiledForGroupsOf16By4) {
    for (oxa_uint64 id : {OXA_KERNEL_ID(DeinterlaceMA2LumaProcessing), OXA_KERNEL_ID(DeinterlaceMA2ChromaProcessing),
                          OXA_KERNEL_ID(DeinterlaceCAF7LumaProcessing)}) {
        OxaKernel* kernel = device->GetKernel(id);
        ASSERT_NE(kernel, nullptr);
        qor_size local[3] = {0, 0, 0};
        ASSERT_EQ(kernel->GetCompileWorkgroupSize(local), OxaResult::Ok);
        EXPECT_EQ(local[0], 16u);
        EXPECT_EQ(local[1], 4u);
        EXPECT_EQ(local[2], 1u);
    }
}

// The launch copies the temporary map into the map; a map that cannot take
// the copy (here, wider than the temporary one) fails the call.
TEST_F(MA2Units, AFailedMapCopyIsReturned) {
    constexpr int kRowBytes = 8;
    const Bytes bytes(kRowBytes * 2, 50);
    for (bool chroma : {false, true}) {
        OxaInterfacePtr<OxaImage> field = Field(chroma, kRowBytes, 2, bytes);
        OxaInterfacePtr<OxaImage> out = Field(chroma, kRowBytes, 4, Bytes(kRowBytes * 4));
        OxaInterfacePtr<OxaImage> map = Map(3, 4), tmp = Map(2, 4);
        std::unique_ptr<MotionAdaptiveUnit> unit = std::move(Implementations(device, chroma)[0].unit);
        EXPECT_NE(unit->Execute(out.Get(), field.Get(), field.Get(), field.Get(), map.Get(), tmp.Get(), 0),
                  OxaResult::Ok)
            << chroma;
    }
}

// Planes that cannot hold what the units read or write are refused, traced and
// untouched: a null plane, a map of width / 4 texels for a row of 22 bytes, a
// map or a field with too few rows, an output wider than the fields.
TEST_F(MA2Units, PlanesThatDoNotFitAreRefused) {
    constexpr int kRowBytes = 22;
    constexpr int kRows = 3;
    struct Case {
        const char* what;
        int mapTexels;
        int mapRows;
        int fieldRows;
        int outRowBytes;
        bool nullNext;
    };
    const Case cases[] = {
        {"null next field", 6, 2 * kRows, kRows, kRowBytes, true},
        {"map of width / 4 texels", kRowBytes / 4, 2 * kRows, kRows, kRowBytes, false},
        {"map one row short", 6, 2 * kRows - 1, kRows, kRowBytes, false},
        {"field one row short", 6, 2 * kRows, kRows - 1, kRowBytes, false},
        {"output wider than the fields", 8, 2 * kRows, kRows, kRowBytes + 4, false},
    };
    for (const Case& c : cases) {
        for (bool chroma : {false, true}) {
            for (Implementation& impl : Implementations(device, chroma)) {
                SCOPED_TRACE(testing::Message() << c.what << ", " << impl.name);
                const Bytes bytes(static_cast<std::size_t>(kRowBytes) * c.fieldRows, 9);
                OxaInterfacePtr<OxaImage> field = Field(chroma, kRowBytes, c.fieldRows, bytes);
                const Bytes untouched(static_cast<std::size_t>(c.outRowBytes) * 2 * kRows, kGuard);
                OxaInterfacePtr<OxaImage> out = Field(chroma, c.outRowBytes, 2 * kRows, untouched);
                OxaInterfacePtr<OxaImage> map = Map(c.mapTexels, c.mapRows), tmp = Map(c.mapTexels, c.mapRows);
                TraceCapture traces;
                EXPECT_EQ(impl.unit->Execute(out.Get(), field.Get(), field.Get(), c.nullNext ? nullptr : field.Get(),
                                             map.Get(), tmp.Get(), 1),
                          OxaResult::InvalidArgument);
                EXPECT_TRUE(traces.Contains(L"MotionAdaptivePlanesFit(planes)"));
                ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
                EXPECT_EQ(ReadPlane(out.Get()), untouched);
            }
        }
    }
}

// Fields where some columns move and others stay nearly still, so that motion
// builds up and decays in the maps.
class FieldSequence {
public:
    FieldSequence(int rowBytes, int rows, unsigned seed) : m_rowBytes(rowBytes), m_rows(rows), m_random(seed) {
        for (Bytes& base : m_base) base = Random(0, 255);
    }

    Bytes Next(int index) {
        Bytes field = m_base[index % 2];
        for (int x = 0; x < m_rowBytes; ++x) {
            const int band = (x / 24 + index) % 4;  // 0 moving, 1 slow, 2 and 3 still
            const int spread = band == 0 ? 255 : band == 1 ? 40 : 12;
            for (int r = 0; r < m_rows; ++r) {
                std::uint8_t& b = field[static_cast<std::size_t>(r) * m_rowBytes + x];
                b = static_cast<std::uint8_t>(std::clamp(b + static_cast<int>(m_random() % (spread + 1)) - spread / 2, 0, 255));
            }
        }
        return field;
    }

private:
    Bytes Random(int low, int high) {
        Bytes bytes(static_cast<std::size_t>(m_rowBytes) * m_rows);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(low + m_random() % (high - low + 1));
        return bytes;
    }

    int m_rowBytes;
    int m_rows;
    std::mt19937 m_random;
    Bytes m_base[2];
};

struct WidthCase {
    int width;  // of the frame
    bool chroma;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.width << (c.chroma ? " UV" : " Y"); }

class MA2UnitsAtWidths : public MA2Units, public ::testing::WithParamInterface<WidthCase> {};

// Five fields in a row through both implementations with their own maps: the
// output planes agree in every byte, the row padding around the written rows
// keeps its guard, and the maps agree in every byte of the rows.
TEST_P(MA2UnitsAtWidths, ClAndCpuAgreeFieldAfterField) {
    const WidthCase c = GetParam();
    const int rowBytes = c.chroma ? c.width / 2 * 2 : c.width;
    constexpr int kRows = 7;
    const int texels = (rowBytes + 3) / 4;
    FieldSequence sequence(rowBytes, kRows, static_cast<unsigned>(c.width));
    std::vector<Bytes> fields;
    for (int i = 0; i < 7; ++i) fields.push_back(sequence.Next(i));

    std::vector<Implementation> impls = Implementations(device, c.chroma);
    std::vector<std::unique_ptr<PaddedPlane>> outs;
    std::vector<OxaInterfacePtr<OxaImage>> maps, tmps;
    for (std::size_t i = 0; i < impls.size(); ++i) {
        // One row more than written: a guard row below.
        outs.push_back(std::make_unique<PaddedPlane>(device, c.chroma, c.chroma ? c.width / 2 : c.width, 2 * kRows + 1));
        outs.back()->Fill(kGuard);
        maps.push_back(Map(texels, 2 * kRows));
        tmps.push_back(Map(texels, 2 * kRows));
    }
    for (int k = 2; k < static_cast<int>(fields.size()); ++k) {
        const oxa_int32 isOdd = k % 2;
        SCOPED_TRACE(testing::Message() << "field " << k);
        OxaInterfacePtr<OxaImage> prev = Field(c.chroma, rowBytes, kRows, fields[k - 2]);
        OxaInterfacePtr<OxaImage> curr = Field(c.chroma, rowBytes, kRows, fields[k - 1]);
        OxaInterfacePtr<OxaImage> next = Field(c.chroma, rowBytes, kRows, fields[k]);
        std::vector<Bytes> results, motion;
        for (std::size_t i = 0; i < impls.size(); ++i) {
            OxaImage* out = outs[i]->OnDevice();
            ASSERT_NE(out, nullptr);
            // The output plane has one guard row more than the fields fill.
            ASSERT_EQ(impls[i].unit->Execute(out, prev.Get(), curr.Get(), next.Get(), maps[i].Get(), tmps[i].Get(), isOdd),
                      OxaResult::Ok)
                << impls[i].name;
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            results.push_back(outs[i]->All());
            const Bytes map = ReadPlane(maps[i].Get());
            Bytes rows;
            for (int y = 0; y < 2 * kRows; ++y)
                rows.insert(rows.end(), map.begin() + y * texels * 4, map.begin() + y * texels * 4 + rowBytes);
            motion.push_back(rows);
        }
        const int pitch = outs[0]->Pitch();
        for (int y = 0; y <= 2 * kRows; ++y)
            for (int x = 0; x < pitch; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * pitch + x;
                ASSERT_EQ(int{results[0][at]}, int{results[1][at]}) << "byte " << x << " of row " << y;
                const bool guard = x >= rowBytes || y == 2 * kRows;
                ASSERT_TRUE(!guard || results[0][at] == kGuard) << "byte " << x << " of row " << y;
            }
        ASSERT_EQ(motion[0], motion[1]);
    }
}

std::string WidthName(const ::testing::TestParamInfo<WidthCase>& info) {
    return std::to_string(info.param.width) + (info.param.chroma ? "UV" : "Y");
}

INSTANTIATE_TEST_SUITE_P(Planes, MA2UnitsAtWidths,
                         ::testing::Values(WidthCase{720, false}, WidthCase{853, false}, WidthCase{854, false},
                                           WidthCase{855, false}, WidthCase{1920, false}, WidthCase{720, true},
                                           WidthCase{853, true}, WidthCase{854, true}, WidthCase{1920, true}),
                         WidthName);

}  // namespace
