// The deblocking units, CL and CPU, on the same blocky pictures: the maps of
// detection and averaging and the planes after each removal pass are the same
// bytes, for sizes with and without partial blocks and strengths on both
// sides of the threshold's knee; the removal passes' values on boundaries
// chosen by hand (luma modes and weights, chroma's own weight).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deblocking/deblocking_support.h"
#include "features/deblocking/deblocking_units.h"
#include "support/device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace deblocking_test;
using testing_support::SharedDevice;

namespace {

// One picture size and the strength given to detection. The block maps hold whole blocks only, so
// a size that is not a multiple of 8 leaves a margin without map entries.
struct TwinCase {
    int width;
    int height;
    int strength;
};

// gtest needs unique names of letters, digits and underscores: {45, 37, 1} becomes 45x37_s1.
std::string TwinName(const ::testing::TestParamInfo<TwinCase>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_s" +
           std::to_string(info.param.strength);
}

// The maps and frame of one implementation.
struct UnitRun {
    // Each map has one 4-byte entry per whole block: 45 x 37 has 5 x 4 blocks, so 80 bytes. The
    // maps start as zeros, so an entry that a unit does not write is still the same in both runs,
    // and a test can fill in just the maps it needs.
    UnitRun(OxaDeviceImpl* device, const Picture& picture)
        : frame(NewFrame(device, picture.width, picture.height)),
          bytes(4 * static_cast<std::size_t>(picture.width / 8) * (picture.height / 8)),
          flagV(NewBuffer(device, bytes)),
          flagH(NewBuffer(device, bytes)),
          weightsV(NewBuffer(device, bytes)),
          weightsH(NewBuffer(device, bytes)),
          averagedV(NewBuffer(device, bytes)),
          averagedH(NewBuffer(device, bytes)) {
        Upload(*frame, picture);
    }
    std::unique_ptr<OxaFrameImpl> frame;
    // Members are initialised in the order of their declaration, so bytes has to stay above the
    // buffers that are sized from it.
    std::size_t bytes;
    OxaInterfacePtr<OxaBuffer> flagV, flagH, weightsV, weightsH, averagedV, averagedH;
    OxaImage* Y() const { return frame->GetPlane(OxaPlaneId::PlaneY); }
    OxaImage* UV() const { return frame->GetPlane(OxaPlaneId::PlaneUV); }
};

class DeblockingUnits : public ::testing::TestWithParam<TwinCase> {
protected:
    void SetUp() override {
        device = SharedDevice();
        // A skip in SetUp also keeps the test body from running, so the body can use device
        // without a check.
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    using MapPair = std::pair<OxaBuffer*, OxaBuffer*>;
    // Compares raw bytes, so the weights have to agree to the last bit, with no tolerance for
    // rounding. The step's name tells which stage was the first to differ.
    void ExpectSameMaps(const char* step, std::initializer_list<MapPair> maps) {
        for (const auto& [cl, cpu] : maps) EXPECT_EQ(ReadBuffer(device, cl), ReadBuffer(device, cpu)) << step;
    }
    void ExpectSamePlanes(const char* step, UnitRun& cl, UnitRun& cpu) {
        const Picture a = Download(device, *cl.frame);
        const Picture b = Download(device, *cpu.frame);
        EXPECT_EQ(a.y, b.y) << step << " luma";
        EXPECT_EQ(a.uv, b.uv) << step << " chroma";
    }
    OxaDeviceImpl* device = nullptr;
};

// Each implementation works on a frame and maps of its own and feeds its own results to its next
// step. A difference in an early map can therefore show again in later steps, and the first
// failing step is the one to look at. The comparisons are EXPECTs, so the later steps still run
// after a mismatch, while a unit that returns an error ends the test.
TEST_P(DeblockingUnits, CLAndCPUGiveTheSameMapsAndBytes) {
    const TwinCase& c = GetParam();
    const Picture input = BlockyPicture(c.width, c.height, static_cast<unsigned>(c.width * 131 + c.strength));
    UnitRun cl(device, input), cpu(device, input);
    // Rounded down like the buffer size in UnitRun; rounding up would describe more entries than
    // the maps hold.
    const oxa_uint32 mapWidth = c.width / 8, mapHeight = c.height / 8;
    testing_support::TraceCapture traces;

    DeblockingDetectBlocksCL detectCl(device, 0);
    DeblockingDetectBlocksCPU detectCpu(device, 0);
    // Detection reads luma before any removal, and both passes use maps that come from this one
    // call.
    ASSERT_EQ(detectCl.DetectBlocks(cl.Y(), cl.flagV, cl.flagH, cl.weightsV, cl.weightsH, c.strength), OxaResult::Ok);
    ASSERT_EQ(detectCpu.DetectBlocks(cpu.Y(), cpu.flagV, cpu.flagH, cpu.weightsV, cpu.weightsH, c.strength),
              OxaResult::Ok);
    ExpectSameMaps("detection", {MapPair(cl.flagV, cpu.flagV), MapPair(cl.flagH, cpu.flagH),
                                 MapPair(cl.weightsV, cpu.weightsV), MapPair(cl.weightsH, cpu.weightsH)});

    DeblockingProcessWeightMapCL averageCl(device, 0);
    DeblockingProcessWeightMapCPU averageCpu(device, 0);
    ASSERT_EQ(averageCl.ProcessWeightMap(cl.weightsV, cl.weightsH, cl.averagedV, cl.averagedH, mapWidth, mapHeight),
              OxaResult::Ok);
    ASSERT_EQ(
        averageCpu.ProcessWeightMap(cpu.weightsV, cpu.weightsH, cpu.averagedV, cpu.averagedH, mapWidth, mapHeight),
        OxaResult::Ok);
    ExpectSameMaps("averaging", {MapPair(cl.averagedV, cpu.averagedV), MapPair(cl.averagedH, cpu.averagedH)});

    DeblockingVerticalEdgesRemovalCL verticalCl(device, 0);
    DeblockingVerticalEdgesRemovalCPU verticalCpu(device, 0);
    // The pass takes the averaged weights, not the detected ones. The last argument turns off the
    // block outlines, which would overwrite luma.
    ASSERT_EQ(verticalCl.VerticalEdgesRemoval(cl.Y(), cl.UV(), cl.flagV, cl.averagedV, false), OxaResult::Ok);
    ASSERT_EQ(verticalCpu.VerticalEdgesRemoval(cpu.Y(), cpu.UV(), cpu.flagV, cpu.averagedV, false), OxaResult::Ok);
    ExpectSamePlanes("vertical removal", cl, cpu);

    DeblockingHorizontalEdgesRemovalCL horizontalCl(device, 0);
    DeblockingHorizontalEdgesRemovalCPU horizontalCpu(device, 0);
    // Runs on the planes that the vertical pass has left, so its input is already smoothed across
    // the vertical boundaries.
    ASSERT_EQ(horizontalCl.HorizontalEdgesRemoval(cl.Y(), cl.UV(), cl.flagH, cl.averagedH, false), OxaResult::Ok);
    ASSERT_EQ(horizontalCpu.HorizontalEdgesRemoval(cpu.Y(), cpu.UV(), cpu.flagH, cpu.averagedH, false),
              OxaResult::Ok);
    ExpectSamePlanes("horizontal removal", cl, cpu);
    // The capture began before the units were made, so this covers their construction as well as
    // the runs.
    EXPECT_TRUE(traces.Records().empty());

    // The pictures are blocky enough that both passes change luma and chroma.
    if (mapWidth >= 4 && mapHeight >= 4) {
        // Of the sizes below, only 8 x 8 (one block) and 17 x 11 (2 x 1 blocks) are too small for
        // this check. The CL frame is enough, as it has just been compared with the CPU one.
        const Picture output = Download(device, *cl.frame);
        EXPECT_NE(output.y, input.y);
        EXPECT_NE(output.uv, input.uv);
    }
}

// 8 x 8 has a single block and so no boundary inside the picture. 17 x 11, 45 x 37, 65 x 49 and
// 641 x 361 leave a margin both on the right and at the bottom, and their odd sizes make the
// chroma planes round down.
INSTANTIATE_TEST_SUITE_P(Pictures, DeblockingUnits,
                         ::testing::ValuesIn(std::vector<TwinCase>{{32, 32, 50},
                                                                   {45, 37, 1},
                                                                   {64, 72, 100},
                                                                   {8, 8, 50},
                                                                   {200, 120, 12},
                                                                   {136, 64, 13},
                                                                   {1366, 768, 50},
                                                                   {1920, 1080, 30},
                                                                   {641, 361, 50},
                                                                   {65, 49, 80},
                                                                   {17, 11, 50}}),
                         TwinName);

}  // namespace

namespace {

// The block map drawing: the block whose boundary has a weight above 0.1 gets
// a white outline over its smoothed pixels, alike in CL and CPU (one row or
// column of blocks: no averaging, so no neighbour is smoothed beside it). The
// horizontal case is the vertical one transposed.
TEST(DeblockingUnitsDrawing, OutlinesTheBlockOfAWeightedBoundary) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    for (const bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        // Sample i across the boundary, j along it.
        const auto at = [horizontal](Picture& picture, int i, int j) -> std::uint8_t& {
            // Swapping the coordinates here lets one set of expected values serve both directions.
            return horizontal ? picture.Y(j, i) : picture.Y(i, j);
        };
        Picture input = horizontal ? FlatPicture(8, 24) : FlatPicture(24, 8);
        // Three blocks in a line with levels 100, 110 and 110: only the boundary at sample 8 has a
        // step, so only the first block should get an outline.
        for (int j = 0; j < 8; ++j)
            for (int i = 8; i < 24; ++i) at(input, i, j) = 110;
        Picture results[2];
        for (int implementation = 0; implementation < 2; ++implementation) {
            UnitRun run(device, input);
            // Detection is CL in both rounds, so the two removal units start from equal maps and a
            // difference in the results comes from the removal.
            DeblockingDetectBlocksCL detect(device, 0);
            ASSERT_EQ(detect.DetectBlocks(run.Y(), run.flagV, run.flagH, run.weightsV, run.weightsH, 50),
                      OxaResult::Ok);
            if (horizontal) {
                DeblockingHorizontalEdgesRemovalCL cl(device, 0);
                DeblockingHorizontalEdgesRemovalCPU cpu(device, 0);
                // CL and CPU are different classes, so one branch is cast to the common base to
                // give the conditional expression a single type. Both units are built but only the
                // chosen one runs.
                DeblockingHorizontalEdgesRemoval& unit =
                    implementation == 0 ? static_cast<DeblockingHorizontalEdgesRemoval&>(cl) : cpu;
                // The detected weights go in directly, without the averaging step.
                ASSERT_EQ(unit.HorizontalEdgesRemoval(run.Y(), run.UV(), run.flagH, run.weightsH, true),
                          OxaResult::Ok);
            } else {
                DeblockingVerticalEdgesRemovalCL cl(device, 0);
                DeblockingVerticalEdgesRemovalCPU cpu(device, 0);
                DeblockingVerticalEdgesRemoval& unit =
                    implementation == 0 ? static_cast<DeblockingVerticalEdgesRemoval&>(cl) : cpu;
                ASSERT_EQ(unit.VerticalEdgesRemoval(run.Y(), run.UV(), run.flagV, run.weightsV, true),
                          OxaResult::Ok);
            }
            results[implementation] = Download(device, *run.frame);
        }
        EXPECT_EQ(results[0].y, results[1].y);
        Picture expected = input;
        for (int j = 0; j < 8; ++j) {
            // Samples 6 .. 9 across the step from 100 to 110, the same values as mode 2 with
            // weight 1 in the removal test below.
            const int smoothed[4] = {101, 103, 107, 109};
            for (int k = 0; k < 4; ++k) at(expected, 6 + k, j) = static_cast<std::uint8_t>(smoothed[k]);
            for (int i = 0; i < 8; ++i)
                if (j == 0 || j == 7 || i == 0 || i == 7) at(expected, i, j) = 255;
        }
        EXPECT_EQ(results[0].y, expected.y);
    }
}

// The removal passes on maps written by hand: a vertical luma boundary of
// block (1, 0) (columns 13 .. 18: 100, 100, 100, 110, 110, 110 in rows 0 .. 7)
// of the given mode and weight, and chroma samples across the chroma block
// boundary (positions 6 .. 9) with a step on the first lines of each
// component. Expected: luma columns 14 .. 17 and chroma positions 7, 8 of
// those lines; everything else keeps its bytes.
struct Across {
    int before, after, lines;  // the step from before to after on lines 0 .. lines - 1
    int c2, c3;                // positions 7 and 8 after the pass
};

// The mode and weight go into the maps by hand, and luma holds the expected columns 14 .. 17. The
// horizontal case has flat luma and does not use those values, so it is there for chroma. u and v
// carry both the input step and the result, and equal values before and after mean a component
// that has to stay as it is.
struct RemovalCase {
    const char* name;
    bool horizontal;
    oxa_int32 mode;
    float weight;
    int luma[4];
    Across u, v;
};

TEST(DeblockingUnitsRemoval, ChosenBoundariesGiveTheirValues) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    const RemovalCase cases[] = {
        // w 1, d 3: p3' = (100 + 110 + 100) / 3, p4' = (110 + 110 + 100) / 3; mode 1 leaves p2, p5.
        {"mode 1, weight 1", false, 1, 1.0f, {100, 103, 107, 110}, {128, 128, 8, 128, 128}, {128, 128, 8, 128, 128}},
        // w 0.25, d 1.5: (100 + 27.5 + 25) / 1.5 = 101.67, (110 + 27.5 + 25) / 1.5 = 108.33.
        {"mode 1, weight 0.25", false, 1, 0.25f, {100, 102, 108, 110}, {128, 128, 8, 128, 128}, {128, 128, 8, 128, 128}},
        // p2' and p5' from the new p3' and p4': (100 + 103.33 + 100) / 3, (110 + 110 + 106.67) / 3.
        {"mode 2, weight 1", false, 2, 1.0f, {101, 103, 107, 109}, {128, 128, 8, 128, 128}, {128, 128, 8, 128, 128}},
        {"mode 0", false, 0, 1.0f, {100, 100, 110, 110}, {128, 128, 8, 128, 128}, {128, 128, 8, 128, 128}},
        // U: S 32, R 32, M 4: w 1, (100 + 104 + 100) / 3 and (104 + 100 + 104) / 3.
        // V: S 8 is below 9: w 0.
        {"chroma steps of 4 and 1", false, 0, 0.0f, {100, 100, 110, 110}, {100, 104, 8, 101, 103}, {128, 129, 8, 128, 129}},
        // U: a 45 step on two lines: S 90, M 45: w = 1 - 5 / 10 = 0.5, (100 + 72.5 + 50) / 2 and
        // (145 + 50 + 72.5) / 2. V: S 112: w = 1 - 12 / 24.5, (100 + 109.18) / 2.02 and (114 + 109.18) / 2.02.
        {"chroma spread and sum penalties", false, 0, 0.0f, {100, 100, 110, 110}, {100, 145, 2, 111, 134}, {100, 114, 8, 104, 110}},
        {"chroma spread and sum penalties, horizontal", true, 0, 0.0f, {100, 100, 100, 100}, {100, 145, 2, 111, 134}, {100, 114, 8, 104, 110}},
    };
    // 32 luma samples make a 4 x 4 block map, and 16 chroma samples make two chroma blocks each
    // way with one inner boundary, between positions 7 and 8.
    constexpr int kSize = 32, kChroma = kSize / 2;
    for (const RemovalCase& c : cases) {
        Picture input = FlatPicture(kSize, kSize);
        // The luma step runs down all 32 rows, but only block (1, 0) is marked in the maps. Rows 8
        // .. 31 therefore have to keep their sharp step, which shows that the pass follows the map
        // and not the picture alone.
        if (!c.horizontal)
            for (int y = 0; y < kSize; ++y)
                for (int x = 16; x < kSize; ++x) input.Y(x, y) = 110;
        const Across* components[2] = {&c.u, &c.v};
        for (int k = 0; k < 2; ++k)
            for (int row = 0; row < kChroma; ++row)
                for (int pair = 0; pair < kChroma; ++pair) {
                    // position counts across the boundary and line along it; the horizontal case
                    // swaps the roles of row and pair.
                    const int position = c.horizontal ? row : pair, line = c.horizontal ? pair : row;
                    const Across& a = *components[k];
                    // U and V are interleaved, so component k of a pair is byte 2 * pair + k: V of
                    // pair 8 is byte 17.
                    input.UV(2 * pair + k, row) =
                        static_cast<std::uint8_t>(position >= 8 && line < a.lines ? a.after : a.before);
                }
        // Starts as a copy of the input, so any sample changed outside the places written below
        // fails the comparison.
        Picture expected = input;
        if (!c.horizontal)
            for (int y = 0; y < 8; ++y)
                for (int i = 0; i < 4; ++i) expected.Y(14 + i, y) = static_cast<std::uint8_t>(c.luma[i]);
        for (int k = 0; k < 2; ++k)
            for (int line = 0; line < components[k]->lines; ++line)
                for (int position : {7, 8}) {
                    const int value = position == 7 ? components[k]->c2 : components[k]->c3;
                    // Undoes the swap made for the input, so that c2 and c3 land on the two sides
                    // of the same boundary.
                    const int pair = c.horizontal ? line : position, row = c.horizontal ? position : line;
                    expected.UV(2 * pair + k, row) = static_cast<std::uint8_t>(value);
                }
        for (int implementation = 0; implementation < 2; ++implementation) {
            SCOPED_TRACE(testing::Message() << (implementation == 0 ? "CL, " : "CPU, ") << c.name);
            // A new run for each implementation: the pass changes the frame in place, so the
            // second one needs the input uploaded again.
            UnitRun run(device, input);
            // Block (1, 0) of the 4 x 4 block map.
            std::vector<oxa_int32> flags(16, 0);
            std::vector<float> weights(16, 0.0f);
            // Maps are stored row by row, so block (1, 0) is entry 0 * 4 + 1. In the chroma cases
            // both values are 0, yet chroma is still expected to change: its weight comes from the
            // chroma samples and not from these maps.
            flags[1] = c.mode;
            weights[1] = c.weight;
            OxaBuffer* flag = c.horizontal ? run.flagH.Get() : run.flagV.Get();
            OxaBuffer* weight = c.horizontal ? run.averagedH.Get() : run.averagedV.Get();
            // 16 entries of 4 bytes, exactly the size that UnitRun gives a map of 4 x 4 blocks.
            ASSERT_EQ(flag->CopyFromHost(OxaSync::Blocking, 64, flags.data()), OxaResult::Ok);
            ASSERT_EQ(weight->CopyFromHost(OxaSync::Blocking, 64, weights.data()), OxaResult::Ok);
            if (c.horizontal) {
                DeblockingHorizontalEdgesRemovalCL cl(device, 0);
                DeblockingHorizontalEdgesRemovalCPU cpu(device, 0);
                DeblockingHorizontalEdgesRemoval& unit =
                    implementation == 0 ? static_cast<DeblockingHorizontalEdgesRemoval&>(cl) : cpu;
                ASSERT_EQ(unit.HorizontalEdgesRemoval(run.Y(), run.UV(), flag, weight, false), OxaResult::Ok);
            } else {
                DeblockingVerticalEdgesRemovalCL cl(device, 0);
                DeblockingVerticalEdgesRemovalCPU cpu(device, 0);
                DeblockingVerticalEdgesRemoval& unit =
                    implementation == 0 ? static_cast<DeblockingVerticalEdgesRemoval&>(cl) : cpu;
                ASSERT_EQ(unit.VerticalEdgesRemoval(run.Y(), run.UV(), flag, weight, false), OxaResult::Ok);
            }
            const Picture output = Download(device, *run.frame);
            // Both implementations are checked against the values worked out by hand, not only
            // against each other, so an error that they share would show too.
            EXPECT_EQ(output.y, expected.y);
            EXPECT_EQ(output.uv, expected.uv);
        }
    }
}

}  // namespace
