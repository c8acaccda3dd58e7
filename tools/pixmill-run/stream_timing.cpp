#include "stream_timing.h"

#include <cmath>
#include <limits>
#include <string>

#include "tool_error.h"

namespace pixmill_run {

namespace {

constexpr long double kUnitsPerSecond = 10000000.0L;

// Frame index's time as a real number of units; rate terms are at most 10^9,
// so the long double holds it to well under a unit.
long double Time(const Y4mFormat& format, long index) {
    return index * kUnitsPerSecond * format.rateDen / format.rateNum;
}

}  // namespace

std::int64_t FrameDuration(const Y4mFormat& format) { return std::llround(Time(format, 1)); }

std::int64_t FramePts(const Y4mFormat& format, long index) {
    constexpr long double kLast = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    if (Time(format, index) + Time(format, 1) >= kLast)
        throw ToolError("the frame rate " + std::to_string(format.rateNum) + ":" + std::to_string(format.rateDen) +
                        " takes frame " + std::to_string(index) + " past the last presentation time");
    return std::llround(Time(format, index));
}

}  // namespace pixmill_run
