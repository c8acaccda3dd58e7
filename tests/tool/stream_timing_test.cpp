// Input presentation times and the output frame rate.
#include <gtest/gtest.h>

#include "stream_timing.h"
#include "tool_error.h"

using namespace pixmill_run;

namespace {

// Checks frame times derived from the rate num:den, in units of 10,000,000 a second; the 16x16
// size that Rate fills in plays no part in the expected values.
Y4mFormat Rate(std::int64_t num, std::int64_t den) {
    Y4mFormat f;
    f.width = f.height = 16;
    f.rateNum = num;
    f.rateDen = den;
    return f;
}

TEST(StreamTiming, DurationsAndTimesRoundToTheNearestUnit) {
    EXPECT_EQ(FrameDuration(Rate(24, 1)), 416667);
    EXPECT_EQ(FrameDuration(Rate(25, 1)), 400000);
    EXPECT_EQ(FrameDuration(Rate(30000, 1001)), 333667);
    EXPECT_EQ(FramePts(Rate(24, 1), 0), 0);
    EXPECT_EQ(FramePts(Rate(24, 1), 3), 1250000);
    // Rounded once from 333666666666.67; a million rounded durations would give 333667000000.
    EXPECT_EQ(FramePts(Rate(30000, 1001), 1000000), 333666666667);
}

// Times past the 64-bit range are refused, with the rate named.
TEST(StreamTiming, ATimePastTheRangeIsRefusedNamingTheRate) {
    const Y4mFormat slowest = Rate(1, 1000000000);
    EXPECT_EQ(FrameDuration(slowest), 10000000000000000);
    EXPECT_EQ(FramePts(slowest, 921), 9210000000000000000);
    try {
        // Frame 922 starts at 9.22e18 and ends at 9.23e18; the signed 64-bit maximum is about
        // 9.223e18.
        FramePts(slowest, 922);
        ADD_FAILURE() << "no error";
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("frame rate 1:1000000000"), std::string::npos) << e.what();
    }
    // A duration of 0.01 rounds to 0, yet times still advance.
    EXPECT_EQ(FrameDuration(Rate(1000000000, 1)), 0);
    EXPECT_EQ(FramePts(Rate(1000000000, 1), 1000000), 10000);
}

}  // namespace
