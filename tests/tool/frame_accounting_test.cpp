// How many frames a job gives and at what rate.
#include <gtest/gtest.h>

#include "frame_accounting.h"

using namespace pixmill_run;

namespace {

// Checks how many frames a job gives for a number of inputs, and the output rate as a fraction. A
// table pairs source rate, interlacing and settings with the expected numbers, and each row builds
// its own accounting object, which answers both questions, so no row depends on another.
TEST(FrameAccounting, AJobGivesTheOutputsOfItsInputsAndTheLagAtTheRateTheyMake) {
    constexpr int kBob = 2, kDirectional = 5;
    struct Case {
        std::int64_t num, den;
        Y4mInterlace interlace;
        JobSettings settings;
        long inputs, outputs;
        std::int64_t outNum, outDen;
    };
    const Y4mInterlace p = Y4mInterlace::Progressive, t = Y4mInterlace::TopFirst;
    // A sum in the outputs column is the frames made from the inputs plus the lag drained at the
    // end. At 25 fps, 12 inputs span 12 * 60 / 25 = 28.8 outputs, which the row counts as 29, and
    // 6 more follow, so 35 are expected.
    const Case cases[] = {
        {25, 1, p, {false, kBob, false}, 10, 10, 25, 1},
        {30, 1, p, {true, kBob, false}, 12, 24 + 4, 60, 1},
        {24, 1, p, {true, kBob, false}, 12, 30 + 6, 60, 1},
        {24, 1, p, {true, kBob, false}, 11, 28 + 6, 60, 1},   // 3, 2, ... 3
        {25, 1, p, {true, kBob, false}, 12, 29 + 6, 60, 1},   // 3, 2, 3, 2, 2, ...
        {25, 1, p, {true, kBob, false}, 7, 17 + 6, 60, 1},
        {30000, 1001, p, {true, kBob, false}, 5, 10 + 4, 60000, 1001},
        {24000, 1001, p, {true, kBob, false}, 2, 5 + 6, 60000, 1001},
        {50, 1, p, {true, kBob, false}, 10, 10, 50, 1},       // no pattern at 50 fps
        {25, 1, t, {true, kBob, false}, 3, 6 + 1, 50, 1},     // one output per field
        {25, 1, t, {false, kDirectional, false}, 3, 6 + 2, 50, 1},
        {30000, 1001, t, {false, kBob, true}, 3, 6 + 3, 60000, 1001},
        {1000000000, 1, t, {false, kBob, false}, 1, 3, 2000000000, 1},
        {1, 1000000000, t, {false, kBob, false}, 1, 3, 1, 500000000},
        {30, 1, p, {true, kBob, false}, 0, 0, 60, 1},         // no input, nothing to drain
    };
    for (const Case& c : cases) {
        Y4mFormat format;
        format.width = format.height = 16;
        format.rateNum = c.num;
        format.rateDen = c.den;
        format.interlace = c.interlace;
        const FrameAccounting accounting(format, c.settings);
        SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den) + " " + std::to_string(c.inputs));
        EXPECT_EQ(accounting.JobOutputs(c.inputs), c.outputs);
        // No row expects a 0 here, so an OutputRate that left these untouched would fail.
        std::int64_t num = 0, den = 0;
        accounting.OutputRate(&num, &den);
        EXPECT_EQ(num, c.outNum);
        EXPECT_EQ(den, c.outDen);
    }
}

}  // namespace
