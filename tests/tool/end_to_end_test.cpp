// The whole system through pixmill-run: small clips in, every output frame
// counted and sized; bad input gives one line on standard error, a non-zero
// exit and no output file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end_fixture.h"
#include "support/program_cache_entries.h"

namespace {

using namespace end_to_end;

// Every byte of a flat picture within 1 of its value.
void ExpectFlat(const std::string& bytes, std::size_t from, std::size_t to, std::size_t step, int value) {
    // Bytes are widened through unsigned char because plain char may be signed: a byte of 200
    // would otherwise read as -56. A step of 4 with from set to 0 to 3 picks one channel of
    // interleaved BGRA; a step of 1 walks a whole plane. The first byte off ends the walk, so a
    // wrong picture gives one message and not one per pixel.
    for (std::size_t i = from; i < to; i += step) {
        const int v = static_cast<unsigned char>(bytes[i]);
        if (std::abs(v - value) > 1) {
            ADD_FAILURE() << "byte " << i << " is " << v << ", not " << value;
            return;
        }
    }
}

// One job that must succeed, with the output it must give. The members are filled in declaration
// order, so a case can stop early and take the defaults for the rest: a plain progressive job
// needs only the first six.
struct GoodCase {
    const char* name;
    std::vector<std::string> sets;  // Name=Value
    const char* output;             // file name, or "-"
    bool bgra;
    int width, height;
    const char* interlacing = "Ip";
    int outputsPerFrame = 1;  // an interlaced frame gives one output per field
    int lag = 0;              // outputs the job adds at the end (one field when interlaced)
    int framesIn = kFrames;
    // Computed from the members above, so it has to stay after them. An interlaced clip of 3
    // frames gives 3 * 2 + 1 = 7 outputs, and a clip without frames gives 0 whatever the lag. A
    // case whose count doesn't follow this sum passes its own number, as the frame-rate conversion
    // does with 30.
    int framesOut = framesIn > 0 ? framesIn * outputsPerFrame + lag : 0;
};

// The fixture is built anew for every case, so the fixed file names in.y4m and out.y4m don't meet
// those of another case.
class EndToEndJob : public EndToEnd, public testing::WithParamInterface<GoodCase> {};

// Runs the job, then checks exit code, picture size, frame count and pixel values in that order,
// since the later checks index into bytes that the earlier ones have shown to be there.
TEST_P(EndToEndJob, EveryFrameComesOutWholeAtTheOutputSize) {
    const GoodCase& c = GetParam();
    const fs::path input = Write("in.y4m", Clip(c.framesIn, c.interlacing));
    const std::size_t frames = static_cast<std::size_t>(c.framesOut);
    std::vector<std::string> args;
    // Each setting becomes two arguments, the switch and its Name=Value.
    for (const std::string& s : c.sets) args.insert(args.end(), {"--set", s});
    // An output of "-" makes the input piped as well, so one such case covers both standard input
    // and standard output.
    const bool piped = std::string(c.output) == "-";
    args.push_back(piped ? "-" : input.string());
    args.push_back(piped ? "-" : (dir / c.output).string());
    // An empty path tells Tool to add no input redirection.
    const ToolRun run = Tool(args, piped ? input : fs::path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = piped ? run.out : ReadFile(dir / c.output);
    const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
    // Raw BGRA has no header and no frame marks, so the total size is what shows the number of
    // frames: 1280 * 720 * 4 = 3,686,400 bytes each, three times that for ScaleToBGRA.
    if (c.bgra) {
        ASSERT_EQ(bytes.size(), frames * pixels * 4);
        // Grey in BGR, opaque.
        const int grey = static_cast<unsigned char>(bytes[0]);
        // Video luma runs from 16 to 235 and is stretched to 0 to 255: (100 - 16) * 255 / 219 is
        // 97 in whole numbers, so 95 to 99 passes.
        EXPECT_NEAR(grey, (kLuma - 16) * 255 / 219, 2);
        // All three colours are held to the first byte found, within 1, so a tint fails here even
        // where each channel alone would be near the expected grey.
        for (std::size_t channel = 0; channel < 3; ++channel) ExpectFlat(bytes, channel, bytes.size(), 4, grey);
        ExpectFlat(bytes, 3, bytes.size(), 4, 255);
        return;
    }
    // The size comes from the stream's header, so it is checked for the clip without frames too,
    // where there are no pixels to look at.
    const Y4mStream out = ParseY4m(bytes);
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    ASSERT_EQ(out.frames.size(), frames);
    for (const std::string& frame : out.frames) {
        // A frame holds the luma plane first and both chroma planes after it. At 640 x 360 that is
        // 230,400 bytes of 100 followed by 115,200 bytes of 128, which is neutral chroma.
        ExpectFlat(frame, 0, pixels, 1, kLuma);
        ExpectFlat(frame, pixels, frame.size(), 1, 128);
    }
}

// The name of a case becomes part of the test's name, so it must be unique here and made of
// letters, digits and underscores only. No case sets an output format: the file name's ending goes
// with the bgra flag, and piped output is read as y4m.
INSTANTIATE_TEST_SUITE_P(
    Jobs, EndToEndJob,
    testing::Values(GoodCase{"ScaleToNV12", {"OutputWidth=1280", "OutputHeight=720"}, "out.y4m", false, 1280, 720},
                    GoodCase{"ScaleToBGRA", {"OutputWidth=1280", "OutputHeight=720"}, "out.bgra", true, 1280, 720},
                    GoodCase{"Stabilised",
                             {"VelmoVideoEnable=true", "OutputWidth=1280", "OutputHeight=720"},
                             "out.y4m",
                             false,
                             1280,
                             720},
                    GoodCase{"PipedLanczos", {"ScaleType=Lanczos", "OutputWidth=1280"}, "-", false, 1280, 360},
                    GoodCase{"InputSize", {}, "out.y4m", false, kWidth, kHeight},
                    GoodCase{"TopFieldFirst", {}, "out.y4m", false, kWidth, kHeight, "It", 2, 1},
                    GoodCase{"DeinterlacedDenoisedSharpened",
                             {"TemporalDenoiseEnable=true", "EdgeEnhancementEnable=true", "OutputWidth=1280"},
                             "out.y4m",
                             false,
                             1280,
                             kHeight,
                             "It",
                             2,
                             1},
                    GoodCase{"BottomFieldFirstWoven",
                             {"DeinterlacingMode=Weave", "OutputWidth=1280", "OutputHeight=720"},
                             "out.bgra",
                             true,
                             1280,
                             720,
                             "Ib",
                             2,
                             1},
                    // 24 outputs for 10 inputs at 25 fps and the 6 the conversion lags.
                    GoodCase{"FrameRateConversion",
                             {"FrameRateConversion=true"},
                             "out.y4m",
                             false,
                             kWidth,
                             kHeight,
                             "Ip",
                             1,
                             0,
                             10,
                             30},
                    GoodCase{"DelayedStabilisation",
                             {"VelmoVideoEnable=true", "VelmoVideoDelay=5"},
                             "-",
                             false,
                             kWidth,
                             kHeight,
                             "Ip",
                             1,
                             0,
                             10},
                    GoodCase{"NoFrames", {"OutputWidth=1280"}, "out.y4m", false, 1280, kHeight, "Ip", 1, 0, 0}),
    [](const testing::TestParamInfo<GoodCase>& i) { return std::string(i.param.name); });

// The two cache counts in the test below are compared with each other, so the number of programs
// is not fixed here and may change with the kernels.
std::size_t EntryCount(const fs::path& folder) { return testing_support::ProgramCacheEntries(folder).size(); }

// --optimize alone builds every program a job needs: the job after it finds
// all of them in the program cache and stores none.
TEST_F(EndToEnd, OptimizeAloneFillsTheProgramCache) {
    // A folder inside the test's own one starts out absent, so what is counted in it was stored by
    // the runs below and not by an earlier job.
    const fs::path cache = dir / "programs";
    // A shell assignment in front of a command holds for that command alone. The space at the end
    // is needed, because Tool puts the quoted program path directly after this text.
    const std::string useCache = "QOR_PROGRAM_CACHE_DIR='" + cache.string() + "' ";
    const ToolRun optimize = Tool({"--optimize"}, {}, useCache);
    ASSERT_EQ(optimize.exitCode, 0) << optimize.err;
    EXPECT_NE(optimize.err.find("kernels built in"), std::string::npos) << optimize.err;
    const std::size_t built = EntryCount(cache);
    // Without this, a cache that stayed empty through both runs would satisfy the comparison at
    // the end as 0 == 0.
    EXPECT_GT(built, 0u);
    const fs::path input = Write("in.y4m", Clip(1));
    const ToolRun job = Tool({input.string(), (dir / "out.y4m").string()}, {}, useCache);
    ASSERT_EQ(job.exitCode, 0) << job.err;
    EXPECT_EQ(EntryCount(cache), built);
}

// A cache folder that cannot be made (it would lie below a file, which holds
// even for root): --optimize fails naming it, a job runs and warns once.
TEST_F(EndToEnd, AProgramCacheThatCannotBeWrittenIsNamed) {
    Write("a-file", "not a folder");
    const std::string cache = (dir / "a-file" / "programs").string();
    const std::string useCache = "QOR_PROGRAM_CACHE_DIR='" + cache + "' ";
    const ToolRun optimize = Tool({"--optimize"}, {}, useCache);
    EXPECT_NE(optimize.exitCode, 0);
    // The first newline being the last character means exactly one line. An empty text would pass
    // as well, since both sides are then the largest size_t, so the search for the folder's name
    // below is needed to show that something was said.
    EXPECT_EQ(optimize.err.find('\n'), optimize.err.size() - 1) << optimize.err;
    EXPECT_NE(optimize.err.find(cache), std::string::npos) << optimize.err;
    const fs::path input = Write("in.y4m", Clip(1));
    const ToolRun job = Tool({input.string(), (dir / "out.y4m").string()}, {}, useCache);
    ASSERT_EQ(job.exitCode, 0) << job.err;
    // A warning repeated for a second program would put a newline before the last character and
    // fail here.
    EXPECT_EQ(job.err.find('\n'), job.err.size() - 1) << job.err;
    EXPECT_NE(job.err.find("warning: Built programs cannot be stored in " + cache), std::string::npos) << job.err;
}

// One job that must be refused. The input is the file's whole content and not a path, so a case
// can hold a broken header or no bytes at all.
struct BadCase {
    const char* name;
    std::string input;
    std::vector<std::string> sets;
    const char* message;  // a part of the one line
};

class EndToEndRefusal : public EndToEnd, public testing::WithParamInterface<BadCase> {};

// Runs each bad case once for a y4m and once for a BGRA output, over the same input file.
TEST_P(EndToEndRefusal, GivesOneLineANonZeroExitAndNoOutput) {
    const BadCase& c = GetParam();
    const fs::path input = Write("in.y4m", c.input);
    for (const char* output : {"out.y4m", "out.bgra"}) {
        SCOPED_TRACE(output);
        std::vector<std::string> args;
        for (const std::string& s : c.sets) args.insert(args.end(), {"--set", s});
        args.insert(args.end(), {input.string(), (dir / output).string()});
        const ToolRun run = Tool(args);
        EXPECT_NE(run.exitCode, 0);
        // Has to come before the one-line check: for an empty text find gives npos and size() - 1
        // wraps round to the same value, so that check would hold.
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        // A crash would also give a non-zero exit, so the cause named in the message is what shows
        // that the job was refused for the right reason.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
        // Tool has already removed its stdout and stderr files, so whatever is listed here was
        // left by the job, be it a partial output or a file under another name.
        EXPECT_EQ(OtherEntries({"in.y4m"}), std::vector<std::string>{});
    }
}

// The cut comes off the end, so only the last frame is short as long as cut is below one frame's
// size. Frames are counted from 0 in the messages: two frames cut by 1000 bytes break frame 1,
// nine break frame 8.
std::string Truncated(std::size_t cut, int frames = 2) {
    const std::string clip = Clip(frames);
    return clip.substr(0, clip.size() - cut);
}

// Frame().size() - 6 cuts 345,600 bytes and leaves just the six characters of the last FRAME line.
// With nine frames, eight whole ones come before the broken one, so the refusal comes late in the
// job and the output still has to go.
INSTANTIATE_TEST_SUITE_P(
    Refusals, EndToEndRefusal,
    testing::Values(
        BadCase{"NoHeader", "hello world\n" + Frame(), {}, "no YUV4MPEG2 header"},
        BadCase{"EmptyInput", "", {}, "no complete header line"},
        BadCase{"BrokenHeader", "YUV4MPEG2 W640 Hx F25:1\n" + Frame(), {}, "invalid height 'x'"},
        BadCase{"OtherChromaFormat", ClipHeader("C444") + Frame(), {}, "'C444' is not supported"},
        BadCase{"OtherBitDepth", ClipHeader("C420p10") + Frame(), {}, "'C420p10' is not supported"},
        BadCase{"TruncatedFrame", Truncated(1000), {}, "frame 1 is truncated"},
        BadCase{"FrameWithoutPixels", Truncated(Frame().size() - 6), {}, "frame 1 is truncated"},
        BadCase{"TruncatedAfterFramesWritten", Truncated(1000, 9), {}, "frame 8 is truncated"},
        BadCase{"UnknownProperty", Clip(1), {"NoSuchProperty=1"}, "unknown property 'NoSuchProperty'"},
        BadCase{"ValueAboveRange", Clip(1), {"OutputWidth=4097"}, "out of range"},
        BadCase{"ValueBelowRange", Clip(1), {"VelmoVideoStrength=0"}, "out of range"},
        BadCase{"NotANumber", Clip(1), {"OutputHeight=tall"}, "not a valid integer"},
        BadCase{"UnknownEnumerationName", Clip(1), {"ScaleType=Sharpest"}, "not one of"}),
    [](const testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });
// An NV12 output of 1 pixel in either direction is refused before the job
// starts, with the cause; a BGRA output may be 1 pixel.
TEST_F(EndToEnd, AnNV12OutputOnePixelWideOrHighIsRefusedBeforeTheJobStarts) {
    const fs::path input = Write("in.y4m", Clip(1));
    for (const char* set : {"OutputWidth=1", "OutputHeight=1"}) {
        SCOPED_TRACE(set);
        const ToolRun nv12 = Tool({"--set", set, input.string(), (dir / "out.y4m").string()});
        EXPECT_NE(nv12.exitCode, 0);
        // Built from a char pointer and a length, the string is the first part of set, up to the
        // '=': "OutputWidth" from "OutputWidth=1". Built from a std::string and a position it
        // would be the rest instead. The whole text is compared, so a change of wording in the
        // tool has to be made here too.
        EXPECT_EQ(nv12.err, std::string("pixmill-run: an NV12 output needs at least 2 x 2 pixels, but ") +
                                std::string(set, std::string(set).find('=')) + " is 1 (a BGRA output may be 1 pixel)\n");
        EXPECT_EQ(OtherEntries({"in.y4m"}), std::vector<std::string>{});
        const ToolRun bgra = Tool({"--set", set, input.string(), (dir / "out.bgra").string()});
        ASSERT_EQ(bgra.exitCode, 0) << bgra.err;
        // Character 6 is the W of OutputWidth or the H of OutputHeight. The side not set keeps the
        // input's size: 1 x 360 pixels make 1440 bytes, 640 x 1 make 2560.
        EXPECT_EQ(ReadFile(dir / "out.bgra").size(), 4u * (set[6] == 'W' ? kHeight : kWidth));
        // The next pass expects in.y4m to be the only file in the folder.
        fs::remove(dir / "out.bgra");
    }
}

// The bytes of DistinctClip move by 37 from frame to frame, so frames swapped, repeated or dropped
// show up, as do shifted rows and columns.
TEST_F(EndToEnd, FramesComeOutInOrderAndUnchangedAtTheInputSize) {
    const std::string clip = DistinctClip(8);
    const fs::path input = Write("in.y4m", clip);
    const ToolRun toFile = Tool({input.string(), (dir / "out.y4m").string()});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    // The whole stream is compared, its header line included, so the tool has to write the header
    // fields as ClipHeader does. EXPECT_EQ would print both clips, over 2.7 million bytes each, on
    // a failure.
    EXPECT_TRUE(ReadFile(dir / "out.y4m") == clip);
    const ToolRun piped = Tool({"-", "-"}, input);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_TRUE(piped.out == clip);
}

// A grid of flat 8 x 8 blocks, each 10 above or below its neighbours, on grey chroma.
std::string BlockGridClip(int frames) {
    std::string clip = ClipHeader();
    for (int i = 0; i < frames; ++i) {
        clip += "FRAME\n";
        // The levels cycle through 100, 110 and 120 along rows and columns, so steps between
        // neighbours are 10, 10 and then 20 back down. Adding i moves the pattern by one block
        // from frame to frame.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) clip.push_back(static_cast<char>(100 + 10 * (((x / 8) + (y / 8) + i) % 3)));
        clip += std::string(static_cast<std::size_t>(kWidth) * kHeight / 2, static_cast<char>(128));
    }
    return clip;
}

// The sum over a frame's luma of the steps across its vertical block boundaries.
long GridSteps(const std::string& frame) {
    // Starts at column 8, as column 0 has no left neighbour, and compares the first column of a
    // block with the last one of the block before it. In the top row of BlockGridClip's first
    // frame the steps added are 10, 10, 20 and so on.
    long sum = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 8; x < kWidth; x += 8)
            sum += std::abs(static_cast<unsigned char>(frame[y * kWidth + x]) -
                            static_cast<unsigned char>(frame[y * kWidth + x - 1]));
    return sum;
}

TEST_F(EndToEnd, DeblockingSmoothsTheBlockGridAndKeepsTheBlocksInside) {
    const std::string clip = BlockGridClip(2);
    const fs::path input = Write("in.y4m", clip);
    const ToolRun run = Tool({"--set", "DeblockingEnable=true", input.string(), (dir / "out.y4m").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Y4mStream in = ParseY4m(clip);
    const Y4mStream out = ParseY4m(ReadFile(dir / "out.y4m"));
    // Stops the test on a different count, since the loop below uses one index for both streams.
    ASSERT_EQ(out.frames.size(), in.frames.size());
    for (std::size_t f = 0; f < in.frames.size(); ++f) {
        SCOPED_TRACE(f);
        // The output keeps the input's size, so both sums run over the same boundaries. The change
        // must more than halve them, which a slight blur would not do.
        EXPECT_LT(GridSteps(out.frames[f]), GridSteps(in.frames[f]) / 2);
        // The middle of every block and all of the chroma stay as they were.
        for (int y = 2; y < kHeight; y += 8)
            for (int x = 2; x < kWidth; x += 8)
                ASSERT_EQ(out.frames[f][y * kWidth + x], in.frames[f][y * kWidth + x]) << x << "," << y;
        const std::size_t luma = static_cast<std::size_t>(kWidth) * kHeight;
        EXPECT_TRUE(out.frames[f].compare(luma, std::string::npos, in.frames[f], luma, std::string::npos) == 0);
    }
}

// Blocks of 100 and 160 whose luma rises by 4 every other frame: edges to
// sharpen and small changes over time to smooth.
std::string BlockClip(int frames) {
    std::string clip = ClipHeader();
    for (int i = 0; i < frames; ++i) {
        clip += "FRAME\n";
        // Even frames hold 100 and 160, odd ones 104 and 164, so the blocks stay put and only the
        // level moves.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) clip.push_back(static_cast<char>(100 + (x / 8 + y / 8) % 2 * 60 + i % 2 * 4));
        clip += std::string(static_cast<std::size_t>(kWidth) * kHeight / 2, static_cast<char>(128));
    }
    return clip;
}

TEST_F(EndToEnd, TheEnhancementSwitchesEachChangeTheOutput) {
    const std::string clip = BlockClip(4);
    const fs::path input = Write("in.y4m", clip);
    std::vector<std::string> outputs;
    // The empty setting is the plain job that the other three are measured against.
    for (const char* set : {"", "TemporalDenoiseEnable=true", "EdgeEnhancementEnable=true", "DynamicContrastEnable=true"}) {
        std::vector<std::string> args = {input.string(), (dir / "out.y4m").string()};
        // Skips the switch for the empty setting; otherwise the pair goes in front of the two
        // paths.
        if (*set) args.insert(args.begin(), {"--set", set});
        const ToolRun run = Tool(args);
        ASSERT_EQ(run.exitCode, 0) << set << ": " << run.err;
        outputs.push_back(ReadFile(dir / "out.y4m"));
        EXPECT_EQ(outputs.back().size(), clip.size()) << set;
    }
    // The plain job returns the clip unchanged, so a difference in the other outputs comes from
    // the switch and not from the passage through the tool.
    EXPECT_TRUE(outputs[0] == clip);
    for (std::size_t i = 1; i < outputs.size(); ++i) {
        EXPECT_FALSE(outputs[i] == clip) << i;
        // Compares the pairs (2,1), (3,1) and (3,2), so two switches wired to the same filter
        // would fail.
        for (std::size_t j = 1; j < i; ++j) EXPECT_FALSE(outputs[i] == outputs[j]) << i << " " << j;
    }
}

// Bright bars 16 wide every 64 columns on a flat 60, with a ripple of +-3 in
// the four columns on each side of every bar: ringing beside strong edges.
std::string RingingClip(int frames) {
    std::string clip = ClipHeader();
    for (int i = 0; i < frames; ++i) {
        clip += "FRAME\n";
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The pattern repeats every 64 columns, ten times across the 640.
                const int c = x % 64;
                int v = c >= 24 && c < 40 ? 200 : 60;
                // The sign follows the parity of x + y + i, so side by side samples are 57 and 63,
                // a step of 6, and the ripple flips from frame to frame.
                if ((c >= 20 && c < 24) || (c >= 40 && c < 44)) v += (x + y + i) % 2 ? 3 : -3;
                clip.push_back(static_cast<char>(v));
            }
        clip += std::string(static_cast<std::size_t>(kWidth) * kHeight / 2, static_cast<char>(128));
    }
    return clip;
}

// The ringing beside the bars is smoothed; far from them and in the chroma
// nothing changes.
TEST_F(EndToEnd, MosquitoNoiseReductionSmoothsTheRingingBesideEdgesOnly) {
    const std::string clip = RingingClip(3);
    const fs::path input = Write("in.y4m", clip);
    const ToolRun run = Tool({"--set", "MosquitoNoiseReductionEnable=true", input.string(), (dir / "out.y4m").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Y4mStream in = ParseY4m(clip);
    const Y4mStream out = ParseY4m(ReadFile(dir / "out.y4m"));
    ASSERT_EQ(out.frames.size(), in.frames.size());
    const std::size_t luma = static_cast<std::size_t>(kWidth) * kHeight;
    for (std::size_t f = 0; f < in.frames.size(); ++f) {
        SCOPED_TRACE(f);
        // Entry 0 sums the steps in the input, entry 1 those in the output.
        long ripple[2] = {0, 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int c = x % 64;
                const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
                // Stops at column 22 because column x + 1 is read as well: from 23 the step would
                // cross into the bar at 24, and its height of about 140 would drown the ripple.
                if (c >= 20 && c < 23) {
                    ripple[0] += std::abs(static_cast<unsigned char>(in.frames[f][i]) - static_cast<unsigned char>(in.frames[f][i + 1]));
                    ripple[1] += std::abs(static_cast<unsigned char>(out.frames[f][i]) - static_cast<unsigned char>(out.frames[f][i + 1]));
                }
                // These columns lie at least 12 columns clear of the ripple on either side, so
                // they have to come out byte for byte.
                if (c < 8 || c >= 56) {
                    ASSERT_EQ(out.frames[f][i], in.frames[f][i]) << x << "," << y;
                }
            }
        // The input gives three steps of 6 on each row of each of the ten bars: 18 * 10 * 360 =
        // 64,800. The output has to stay below three quarters of that, 48,600.
        EXPECT_LT(ripple[1], ripple[0] * 3 / 4);
        EXPECT_TRUE(out.frames[f].compare(luma, std::string::npos, in.frames[f], luma, std::string::npos) == 0);
    }
}

// A slow luma ramp quantised to whole levels: flat bands one level apart.
std::string BandClip(int frames) {
    std::string clip = ClipHeader();
    for (int i = 0; i < frames; ++i) {
        clip += "FRAME\n";
        // The sum x + y reaches at most 998, so the levels run from 80 to 85 in diagonal bands.
        // The first step falls at x + y = 167, where 1002 / 1000 gives 1. The frames are alike, as
        // i plays no part.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) clip.push_back(static_cast<char>(80 + (x + y) * 6 / (kWidth + kHeight)));
        clip += std::string(static_cast<std::size_t>(kWidth) * kHeight / 2, static_cast<char>(128));
    }
    return clip;
}

TEST_F(EndToEnd, FalseContourRemovalSoftensBandsByAtMostALevelOrTwo) {
    const std::string clip = BandClip(2);
    const fs::path input = Write("in.y4m", clip);
    const ToolRun run = Tool({"--set", "FalseContoursRemovalEnable=true", input.string(), (dir / "out.y4m").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Y4mStream in = ParseY4m(clip);
    const Y4mStream out = ParseY4m(ReadFile(dir / "out.y4m"));
    ASSERT_EQ(out.frames.size(), in.frames.size());
    for (std::size_t f = 0; f < in.frames.size(); ++f) {
        // The lower bound of the test: each frame must change somewhere. The loop after it sets
        // the upper bound of 2 levels for every byte, chroma included.
        EXPECT_NE(out.frames[f], in.frames[f]) << f;
        for (std::size_t i = 0; i < in.frames[f].size(); ++i)
            ASSERT_LE(std::abs(static_cast<unsigned char>(out.frames[f][i]) - static_cast<unsigned char>(in.frames[f][i])), 2)
                << f << " " << i;
    }
}

TEST_F(EndToEnd, AFailingWriteEndsTheRunWithOneLineAndNoOutput) {
    const fs::path input = Write("in.y4m", Clip(6));
    for (const char* output : {"out.y4m", "out.bgra"}) {
        SCOPED_TRACE(output);
        // The same job first without the limit, so that no kernel is built (into files) under it.
        ASSERT_EQ(Tool({input.string(), (dir / output).string()}).exitCode, 0);
        // Takes away the good output, so that a file found at the end can only come from the run
        // that failed.
        fs::remove(dir / output);
        // Files may grow to 200 blocks, less than a frame; going past fails the write.
        const ToolRun run = Tool({input.string(), (dir / output).string()}, {}, "trap '' XFSZ; ulimit -f 200; ");
        // Programs inherit an ignored XFSZ, so a write past the limit returns an error that the
        // tool can report, where the signal would have killed it. Shells count blocks of 512 or
        // 1024 bytes: 200 make at most 204,800 bytes, below the 345,600 of one 4:2:0 frame.
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find("could not write the output"), std::string::npos) << run.err;
        EXPECT_EQ(OtherEntries({"in.y4m"}), std::vector<std::string>{});
    }
}

}  // namespace

// Skin tones spread around 116 degrees in the top half (luma 120), bright
// greys in the bottom half (luma 210).
std::string ColourClip(int frames) {
    std::string clip = ClipHeader();
    // A fixed seed gives the same clip on every run of one build.
    std::mt19937 random(5);
    std::normal_distribution<double> hue(116.0, 4.0), radius(35.0, 5.0);
    std::string u, v;
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth / 2; ++x) {
            // Degrees become radians here. Chroma has half the rows, so rows below kHeight / 4 lie
            // under the top half of the luma; the others get a radius of 0, which is plain grey.
            const double h = hue(random) * 3.14159265358979 / 180, r = y < kHeight / 4 ? radius(random) : 0.0;
            // U and V are the point at that angle and radius around 128: at 116 degrees and radius
            // 35 they are 113 and 159.
            u.push_back(static_cast<char>(std::lround(128 + r * std::cos(h))));
            v.push_back(static_cast<char>(std::lround(128 + r * std::sin(h))));
        }
    for (int i = 0; i < frames; ++i) {
        clip += "FRAME\n";
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) clip.push_back(static_cast<char>(y < kHeight / 2 ? 120 : 210));
        // The chroma is drawn once and added to every frame, so the picture stands still.
        clip += u + v;
    }
    return clip;
}

// No plain run is needed for comparison: a job without settings returns its input unchanged at
// this size, as a test above checks, so a difference comes from the switch.
TEST_F(EndToEnd, EachColourSwitchChangesTheOutput) {
    // The skin-tone model follows the picture a frame late.
    const std::string clip = ColourClip(3);
    const fs::path input = Write("in.y4m", clip);
    const Y4mStream in = ParseY4m(clip);
    for (const char* setting : {"ColorVibranceEnable=true", "SkinToneCorrectionEnable=true", "BrighterWhitesEnable=true"}) {
        SCOPED_TRACE(setting);
        const ToolRun run = Tool({"--set", setting, input.string(), (dir / "out.y4m").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Y4mStream out = ParseY4m(ReadFile(dir / "out.y4m"));
        ASSERT_EQ(out.frames.size(), in.frames.size());
        // Only the last frame is compared, as by then the skin-tone model has had earlier frames
        // to follow. The count check above also makes sure that there is a last frame.
        EXPECT_TRUE(out.frames.back() != in.frames.back());
    }
}
