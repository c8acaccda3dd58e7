// Input presentation times and the output frame rate.
#include <gtest/gtest.h>

#include "stream_timing.h"

using namespace pixmill_run;

namespace {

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
    EXPECT_EQ(FramePts(Rate(30000, 1001), 1000000), 333666666667);
}

TEST(StreamTiming, OutputRateFollowsTheOutputDuration) {
    struct Case {
        std::int64_t num, den, outputDuration, wantNum, wantDen;
    };
    const Case cases[] = {
        {24, 1, 166666, 60, 1},            // 3:2 pattern
        {25, 1, 166666, 60, 1},            // 3:2:3:2:2
        {30000, 1001, 166833, 60000, 1001},
        {24000, 1001, 166833, 60000, 1001},
        {25, 1, 200000, 50, 1},            // one output per field
        {25, 1, 400000, 25, 1},
        {50, 2, 400000, 25, 1},            // reduced
        {25, 1, 0, 25, 1},
    };
    for (const Case& c : cases) {
        std::int64_t num = 0, den = 0;
        OutputRate(Rate(c.num, c.den), c.outputDuration, &num, &den);
        EXPECT_EQ(num, c.wantNum) << c.num << "/" << c.den << " " << c.outputDuration;
        EXPECT_EQ(den, c.wantDen) << c.num << "/" << c.den << " " << c.outputDuration;
    }
}

}  // namespace
