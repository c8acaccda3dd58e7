// The pixel and block classification units, CL and CPU, on the same input:
// the maps and the strength record are the same bytes; hand-made edge maps
// give the block kinds and adaptive strength the thresholds say.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "features/mosquitonoise/mosquito_noise_checks.h"
#include "mosquitonoise/mnr_test_support.h"
#include "support/device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace mnr_test;
using testing_support::PaddedPlane;
using testing_support::SharedDevice;

namespace {

struct Size {
    int width;
    int height;
};

// Test names may hold only letters, digits and underscores, so the size is joined with an x, as in
// 37x21.
std::string SizeName(const ::testing::TestParamInfo<Size>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Rounds the row up to a multiple of 16 bytes: 37 gives 52 / 16 * 16 = 48, while 64 stays 64. The
// bytes between width and stride are padding, which Region leaves out of comparisons.
int EdgeStride(int width) { return (width + 15) / 16 * 16; }
int FlagStride(int width) { return (MnrFlagRowBytes(width) + 15) / 16 * 16; }
// Counted in blocks, not bytes, and without padding. Maps multiplies it by 4 for its allocation,
// because a block takes one float.
int BlockStride(int width) { return MnrBlocks(width); }

// The bytes a unit writes: rowBytes of each of rows rows (a Write lock leaves the rest undefined).
Bytes Region(const Bytes& map, int stride, int rowBytes, int rows) {
    Bytes region;
    for (int y = 0; y < rows; ++y)
        region.insert(region.end(), map.begin() + static_cast<std::ptrdiff_t>(y) * stride,
                      map.begin() + static_cast<std::ptrdiff_t>(y) * stride + rowBytes);
    return region;
}

// The maps of one implementation, filled with a marker so that unwritten bytes show.
struct Maps {
    // Sizes must agree with the strides the tests pass to the units, so both come from the same
    // helpers. The record is the one buffer that starts with real values instead of the marker:
    // block classification averages its history, so it needs the initial entries. The mosquito map
    // has a row more than the height / 2 rows that the sector pass is asked for.
    Maps(OxaDeviceImpl* device, int width, int height)
        : edges(NewBuffer(device, Bytes(static_cast<std::size_t>(EdgeStride(width)) * height, 0xEE))),
          flags(NewBuffer(device, Bytes(static_cast<std::size_t>(FlagStride(width)) * MnrCellRows(height), 0xEE))),
          blocks(NewBuffer(device, Bytes(4u * BlockStride(width) * MnrBlocks(height), 0xEE))),
          record(NewRecord(device, MnrInitialStrengthInfo())),
          mosquitos(NewBuffer(device, Bytes(static_cast<std::size_t>(FlagStride(width)) * (height / 2 + 1), 0xEE))) {}
    OxaInterfacePtr<OxaBuffer> edges, flags, blocks, record, mosquitos;
};

class MnrClassify : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests can use device without
    // checking it for null.
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // Runs the two passes in their required order: the pixel pass fills the edge map that the
    // block pass then reads. The units are created anew on each call, so what carries over from
    // one call to the next is what lies in maps, above all the record's history. An ASSERT that
    // fails here leaves only this helper; the calling test goes on.
    template <class PixelUnit, class BlockUnit>
    void Classify(OxaImage* src, Maps& maps, int width, int height) {
        PixelUnit pixel(device, 0);
        BlockUnit block(device, 0);
        const MnrClassifyThresholds thresholds = DefaultThresholds();
        // The numbers 7, 39 and 40 are also the flat, high and mid thresholds that the settings
        // table test expects for strength 68 at 1920 x 1080.
        ASSERT_EQ(pixel.PixelClassify(src, 0, 0, maps.edges, EdgeStride(width), maps.flags, FlagStride(width), 7, 39,
                                      40, width, height),
                  OxaResult::Ok);
        ASSERT_EQ(block.BlockClassify(maps.edges, maps.blocks, width, height, EdgeStride(width), BlockStride(width),
                                      &thresholds, maps.record),
                  OxaResult::Ok);
    }
    // Reads the flag map, so Classify must have run on the same maps first. It works in cells of 2
    // x 2 pixels, hence the halved width and height, and uses one stride for both the flag map and
    // the mosquito map.
    template <class SectorUnit>
    void Sectors(Maps& maps, int width, int height) {
        SectorUnit sector(device, 0);
        ASSERT_EQ(sector.SectorClassify(maps.flags, maps.mosquitos, width / 2, height / 2, 0, FlagStride(width),
                                        FlagStride(width), 1, 7, 35, 78),
                  OxaResult::Ok);
    }
    OxaDeviceImpl* device = nullptr;
};

class MnrClassifyTwins : public MnrClassify, public ::testing::WithParamInterface<Size> {};

TEST_P(MnrClassifyTwins, CLAndCPUGiveTheSameMapsAndRecord) {
    const Size s = GetParam();
    PaddedPlane plane(device, false, s.width, s.height);
    // The seed follows from the size, so each size has its own picture and repeats it on every
    // run: 64 x 32 uses 64 * 7 + 32 = 480.
    PaintRingingPicture(plane, s.width, s.height, static_cast<unsigned>(s.width * 7 + s.height));
    // Each implementation gets its own maps. With shared ones, the second run would overwrite the
    // first and start from a record whose history had already advanced.
    Maps cl(device, s.width, s.height), cpu(device, s.width, s.height);
    Classify<MNPixelClassifyCL, MNBlockClassifyCL>(plane.OnDevice(), cl, s.width, s.height);
    Classify<MNPixelClassifyCPU, MNBlockClassifyCPU>(plane.OnDevice(), cpu, s.width, s.height);
    // Below 2 pixels either way the halved size is 0 and there is no whole cell to classify. The
    // smallest size listed, 2 x 2, gives exactly one cell.
    if (s.width >= 2 && s.height >= 2) {
        Sectors<MNSectorClassifyCL>(cl, s.width, s.height);
        Sectors<MNSectorClassifyCPU>(cpu, s.width, s.height);
        const int cells = MnrSectorRowBytes(s.width / 2);
        EXPECT_EQ(Region(ReadBuffer(device, cl.mosquitos), FlagStride(s.width), cells, s.height / 2),
                  Region(ReadBuffer(device, cpu.mosquitos), FlagStride(s.width), cells, s.height / 2))
            << "mosquito map";
    }
    // These are the row lengths in use, which are shorter than the strides. Comparing whole
    // buffers would also compare padding that the units need not write alike.
    const int edgeBytes = MnrEdgeRowBytes(s.width), flagBytes = MnrFlagRowBytes(s.width);
    const int cellRows = MnrCellRows(s.height);
    EXPECT_EQ(Region(ReadBuffer(device, cl.edges), EdgeStride(s.width), edgeBytes, s.height),
              Region(ReadBuffer(device, cpu.edges), EdgeStride(s.width), edgeBytes, s.height))
        << "edge map";
    EXPECT_EQ(Region(ReadBuffer(device, cl.flags), FlagStride(s.width), flagBytes, cellRows),
              Region(ReadBuffer(device, cpu.flags), FlagStride(s.width), flagBytes, cellRows))
        << "flag map";
    // The block map and the record have no row padding, so whole buffers are compared. That makes
    // the test strict: the floats in them must match bit for bit, not just closely.
    EXPECT_EQ(ReadBuffer(device, cl.blocks), ReadBuffer(device, cpu.blocks)) << "block map";
    EXPECT_EQ(ReadBuffer(device, cl.record), ReadBuffer(device, cpu.record)) << "strength record";
    // Rows of flags are written for odd heights too: no marker byte remains in the cells.
    const Bytes flags = ReadBuffer(device, cl.flags);
    // The comparisons above can't show a cell that both units skip, since both maps start as 0xEE
    // and would still be equal. This loop catches that case, and relies on 0xEE not being a flag
    // the units produce.
    for (int cy = 0; cy < MnrCellRows(s.height); ++cy)
        for (int cx = 0; cx < MnrFlagRowBytes(s.width); ++cx)
            ASSERT_NE(flags[static_cast<std::size_t>(cy) * FlagStride(s.width) + cx], 0xEE) << cx << "," << cy;
}

// Widths off the word and the 62-word group, odd heights, frames under 8 rows and under 64 pixels.
INSTANTIATE_TEST_SUITE_P(Sizes, MnrClassifyTwins,
                         ::testing::Values(Size{64, 32}, Size{37, 21}, Size{250, 67}, Size{130, 7}, Size{7, 5},
                                           Size{1000, 40}, Size{641, 361}, Size{65, 49}, Size{17, 11}, Size{15, 9},
                                           Size{3, 3}, Size{2, 2}),
                         SizeName);

struct SectorCase {
    const char* name;
    int lineColumn;   // cells of detail (flag 16) in this column, -1 for none
    int flatFlag;     // flag of every other cell
    int probeColumn;  // cell whose level is checked (row 10)
    // The byte expected in the mosquito map at the probed cell.
    int level;
};

class MnrSectorLevels : public MnrClassify, public ::testing::WithParamInterface<SectorCase> {};

// A 48 x 24 cell flag map: flat cells beside a line of detail cells reach
// level 3; without detail nearby, or without flat cells, the level is 0.
TEST_P(MnrSectorLevels, LevelNeedsDetailOppositeFlatSectors) {
    const SectorCase& c = GetParam();
    // The stride equals the cell width, so the map has no padding and a cell's index is simply y *
    // 48 + x.
    const int w2 = 48, h2 = 24, stride = 48;
    Bytes flags(static_cast<std::size_t>(stride) * h2);
    for (int y = 0; y < h2; ++y)
        for (int x = 0; x < w2; ++x) flags[static_cast<std::size_t>(y) * stride + x] = x == c.lineColumn ? 16 : c.flatFlag;
    for (bool cl : {true, false}) {
        SCOPED_TRACE(cl ? "CL" : "CPU");
        OxaInterfacePtr<OxaBuffer> flagMap = NewBuffer(device, flags);
        // The marker makes a probed cell that was never written read as 0xEE, which is neither of
        // the expected levels 0 and 3.
        OxaInterfacePtr<OxaBuffer> mosqMap = NewBuffer(device, Bytes(flags.size(), 0xEE));
        MNSectorClassifyCL unitCl(device, 0);
        MNSectorClassifyCPU unitCpu(device, 0);
        // The two units are siblings with no common type of their own, so one arm is cast to the
        // base class and the other converts to it. The call below then serves both.
        MNSectorClassify& unit = cl ? static_cast<MNSectorClassify&>(unitCl) : unitCpu;
        ASSERT_EQ(unit.SectorClassify(flagMap, mosqMap, w2, h2, 0, stride, stride, 1, 7, 35, 78), OxaResult::Ok);
        EXPECT_EQ(ReadBuffer(device, mosqMap)[10 * stride + c.probeColumn], c.level);
    }
}

// The probe at column 13 is three cells right of the line at column 10, while the one at column 30
// is twenty cells away. The last two cases each take one ingredient away: -1 matches no column, so
// there is no detail, and flag 0 leaves no flat cell.
INSTANTIATE_TEST_SUITE_P(Levels, MnrSectorLevels,
                         ::testing::Values(SectorCase{"BesideLine", 10, 1, 13, 3}, SectorCase{"FarFromLine", 10, 1, 30, 0},
                                           SectorCase{"NoDetail", -1, 1, 13, 0}, SectorCase{"NoFlat", 10, 0, 13, 0}),
                         [](const ::testing::TestParamInfo<SectorCase>& info) { return std::string(info.param.name); });

TEST_F(MnrClassify, FlatFrameIsFlatEverywhereAndCountsNoBlock) {
    const int width = 40, height = 24;
    PaddedPlane plane(device, false, width, height);
    plane.Fill(90);
    // At 40 x 24 the frame holds 5 x 3 complete blocks, so the zero counts below mean that blocks
    // were present and none fell into a counted kind.
    Maps maps(device, width, height);
    Classify<MNPixelClassifyCL, MNBlockClassifyCL>(plane.OnDevice(), maps, width, height);
    const Bytes edges = ReadBuffer(device, maps.edges);
    const Bytes flags = ReadBuffer(device, maps.flags);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(edges[static_cast<std::size_t>(y) * EdgeStride(width) + x], 0);
    // Both dimensions are even, so the halved size covers the frame with whole cells; flag 1 is
    // the flat flag used in the sector cases.
    for (int cy = 0; cy < height / 2; ++cy)
        for (int cx = 0; cx < width / 2; ++cx) ASSERT_EQ(flags[static_cast<std::size_t>(cy) * FlagStride(width) + cx], 1);
    const MnrStrengthInfo info = ReadRecord(device, maps.record);
    EXPECT_EQ(info.textureBlocks + info.edgedBlocks + info.mosquitoBlocks, 0u);
    // No blocks: both factors clamp to 1, averaged with three initial halves.
    EXPECT_FLOAT_EQ(info.history[0], 1.0f);
    // The average covers four history entries: (1 + 0.5 + 0.5 + 0.5) / 4 = 0.625.
    EXPECT_FLOAT_EQ(info.adaptiveStrength, 0.625f);
    EXPECT_EQ(info.historyIndex, 1u);
}

// Describes the 64 pixels of one block, so strongPixels and midPixels together must not exceed 64.
// The last three fields are the expected counts per block, 0 or 1, which the test multiplies by
// the number of complete blocks.
struct BlockCase {
    const char* name;
    int strongPixels;  // edge value 40
    int midPixels;     // edge value 20; the rest 0
    unsigned texture, edged, mosquito;
};

class MnrBlockKinds : public MnrClassify, public ::testing::WithParamInterface<BlockCase> {};

// Every complete 8 x 8 block of a 32 x 16 edge map holds the case's values;
// the partial blocks of a 38 x 20 map are not counted (nor the columns up to
// the word's end).
TEST_P(MnrBlockKinds, CountsEachCompleteBlockByItsStrongAndMidPixels) {
    const BlockCase& c = GetParam();
    // Only complete blocks count: 38 / 8 = 4 across and 20 / 8 = 2 down, so 8 blocks. The 6
    // columns and 4 rows left over hold the same pattern, so counting them by mistake would raise
    // the totals.
    const int width = 38, height = 20, blocks = 4 * 2;
    Bytes edges(static_cast<std::size_t>(EdgeStride(width)) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Numbers the pixels of a block row by row from 0 to 63. With 8 strong and 8 mid
            // pixels, the block's first row is 40, its second row 20 and the other six rows 0.
            const int i = (y % 8) * 8 + x % 8;
            edges[static_cast<std::size_t>(y) * EdgeStride(width) + x] =
                i < c.strongPixels ? 40 : (i < c.strongPixels + c.midPixels ? 20 : 0);
        }
    const MnrClassifyThresholds thresholds = DefaultThresholds();
    for (bool cl : {true, false}) {
        SCOPED_TRACE(cl ? "CL" : "CPU");
        Maps maps(device, width, height);
        // Replaces the marker with the hand-made map, so no pixel pass is needed. Both are
        // EdgeStride(38) * 20 = 48 * 20 = 960 bytes, and the 10 padding columns hold 0.
        ASSERT_EQ(maps.edges->CopyFromHost(OxaSync::Blocking, edges.size(), edges.data()), OxaResult::Ok);
        MNBlockClassifyCL unitCl(device, 0);
        MNBlockClassifyCPU unitCpu(device, 0);
        MNBlockClassify& unit = cl ? static_cast<MNBlockClassify&>(unitCl) : unitCpu;
        ASSERT_EQ(unit.BlockClassify(maps.edges, maps.blocks, width, height, EdgeStride(width), BlockStride(width),
                                     &thresholds, maps.record),
                  OxaResult::Ok);
        const MnrStrengthInfo info = ReadRecord(device, maps.record);
        EXPECT_EQ(info.textureBlocks, c.texture * blocks);
        EXPECT_EQ(info.edgedBlocks, c.edged * blocks);
        EXPECT_EQ(info.mosquitoBlocks, c.mosquito * blocks);
        EXPECT_EQ(info.reserved, 0u);
        // A block's entry in the map is expected to be its largest edge value: HalfAndHalf gives
        // 40, not the mean of 30.
        const float expected = c.strongPixels > 0 ? 40.0f : (c.midPixels > 0 ? 20.0f : 0.0f);
        const Bytes map = ReadBuffer(device, maps.blocks);
        // The map arrives as plain bytes, so the first block's float is copied out instead of
        // being read through a cast pointer.
        float first;
        std::memcpy(&first, map.data(), 4);
        EXPECT_EQ(first, expected);
    }
}

// A block full of one value is mosquito at 20 and edged at 40, while an even mix of the two is
// texture. FewStrongManyFlat shows that a block may contain strong pixels and still count as none
// of the three.
INSTANTIATE_TEST_SUITE_P(Kinds, MnrBlockKinds,
                         ::testing::Values(BlockCase{"AllMid", 0, 64, 0, 0, 1},
                                           BlockCase{"AllStrong", 64, 0, 0, 1, 0},
                                           BlockCase{"HalfAndHalf", 32, 32, 1, 0, 0},
                                           BlockCase{"FewStrongManyFlat", 8, 8, 0, 0, 0},
                                           BlockCase{"AllFlat", 0, 0, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// The counts replace the last frame's; the history advances one entry a frame.
TEST_F(MnrClassify, RepeatedRunsGiveIdenticalRecordsFromFreshState) {
    const int width = 200, height = 120;
    PaddedPlane plane(device, false, width, height);
    PaintRingingPicture(plane, width, height, 5);
    Maps first(device, width, height), second(device, width, height);
    Classify<MNPixelClassifyCL, MNBlockClassifyCL>(plane.OnDevice(), first, width, height);
    Classify<MNPixelClassifyCL, MNBlockClassifyCL>(plane.OnDevice(), second, width, height);
    EXPECT_EQ(ReadBuffer(device, first.record), ReadBuffer(device, second.record));
    const MnrStrengthInfo once = ReadRecord(device, first.record);
    // Guards the comparison above: two records without a single counted block would be equal while
    // proving little.
    EXPECT_GT(once.textureBlocks + once.edgedBlocks + once.mosquitoBlocks, 0u);

    // Runs on the first maps again without resetting the record, so this acts as the next frame of
    // a sequence.
    Classify<MNPixelClassifyCL, MNBlockClassifyCL>(plane.OnDevice(), first, width, height);
    const MnrStrengthInfo twice = ReadRecord(device, first.record);
    EXPECT_EQ(twice.textureBlocks, once.textureBlocks);
    EXPECT_EQ(twice.edgedBlocks, once.edgedBlocks);
    EXPECT_EQ(twice.mosquitoBlocks, once.mosquitoBlocks);
    EXPECT_EQ(twice.historyIndex, 2u);
    // The picture is unchanged, so the second frame must store the same factor as the first, one
    // entry further on.
    EXPECT_EQ(twice.history[1], once.history[0]);
}

TEST_F(MnrClassify, BadArgumentsAreTracedAndRefused) {
    // The height is odd on purpose: 9 / 2 = 4 rows of cells leave out the one that covers the last
    // pixel row.
    const int width = 32, height = 9;
    PaddedPlane plane(device, false, width, height);
    Maps maps(device, width, height);
    // A flag map of height / 2 rows is one row short for an odd height.
    OxaInterfacePtr<OxaBuffer> shortFlags =
        NewBuffer(device, Bytes(static_cast<std::size_t>(FlagStride(width)) * (height / 2)));
    OxaInterfacePtr<OxaBuffer> shortRecord = NewBuffer(device, Bytes(8));
    const MnrClassifyThresholds thresholds = DefaultThresholds();
    for (bool cl : {true, false}) {
        SCOPED_TRACE(cl ? "CL" : "CPU");
        MNPixelClassifyCL pixelCl(device, 0);
        MNPixelClassifyCPU pixelCpu(device, 0);
        MNBlockClassifyCL blockCl(device, 0);
        MNBlockClassifyCPU blockCpu(device, 0);
        MNPixelClassify& pixel = cl ? static_cast<MNPixelClassify&>(pixelCl) : pixelCpu;
        MNBlockClassify& block = cl ? static_cast<MNBlockClassify&>(blockCl) : blockCpu;
        // Created afresh in each pass, so the CPU units must produce the texts themselves and
        // can't pass on those the CL units left behind.
        testing_support::TraceCapture traces;
        EXPECT_EQ(pixel.PixelClassify(nullptr, 0, 0, maps.edges, EdgeStride(width), maps.flags, FlagStride(width), 7,
                                      39, 40, width, height),
                  OxaResult::InvalidPointer);
        EXPECT_EQ(pixel.PixelClassify(plane.OnDevice(), 0, 0, maps.edges, EdgeStride(width), shortFlags,
                                      FlagStride(width), 7, 39, 40, width, height),
                  OxaResult::InvalidArgument);
        // The plane was made 32 pixels wide, so asking for 33 reaches past its picture even though
        // the map buffers are unchanged.
        EXPECT_EQ(pixel.PixelClassify(plane.OnDevice(), 0, 0, maps.edges, EdgeStride(width), maps.flags,
                                      FlagStride(width), 7, 39, 40, width + 1, height),
                  OxaResult::InvalidArgument);
        EXPECT_EQ(block.BlockClassify(maps.edges, maps.blocks, width, height, EdgeStride(width), BlockStride(width),
                                      nullptr, maps.record),
                  OxaResult::InvalidPointer);
        EXPECT_EQ(block.BlockClassify(maps.edges, maps.blocks, width, height, EdgeStride(width), BlockStride(width),
                                      &thresholds, shortRecord),
                  OxaResult::InvalidArgument);
        // One text for each refused call above, in the same order. The result codes repeat between
        // calls, so it is the text that tells which check refused the arguments.
        for (const wchar_t* condition : {L"pInput != 0", L"pMap->GetSize() >= stride * rows",
                                         L"pInput holds width x height bytes", L"pThresholds != 0",
                                         L"pStrengthInfo->GetSize() >= sizeof(MnrStrengthInfo)"})
            EXPECT_TRUE(traces.Contains(condition)) << std::string(condition, condition + wcslen(condition));
    }
}

}  // namespace
