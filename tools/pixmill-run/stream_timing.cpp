#include "stream_timing.h"

#include <cmath>
#include <numeric>

namespace pixmill_run {

namespace {

constexpr long double kUnitsPerSecond = 10000000.0L;

}  // namespace

std::int64_t FrameDuration(const Y4mFormat& format) { return FramePts(format, 1); }

std::int64_t FramePts(const Y4mFormat& format, long index) {
    return std::llround(index * kUnitsPerSecond * format.rateDen / format.rateNum);
}

void OutputRate(const Y4mFormat& input, std::int64_t outputDuration, std::int64_t* num, std::int64_t* den) {
    *num = input.rateNum;
    *den = input.rateDen;
    if (outputDuration <= 0) return;
    const long double ratio = static_cast<long double>(FrameDuration(input)) / outputDuration;
    std::int64_t bestP = 1, bestQ = 1;
    long double bestError = std::fabs(ratio - 1);
    for (std::int64_t q = 1; q <= 12; ++q) {
        const std::int64_t p = std::llround(ratio * q);
        const long double error = std::fabs(ratio - static_cast<long double>(p) / q);
        if (p > 0 && error < bestError) {
            bestP = p;
            bestQ = q;
            bestError = error;
        }
    }
    *num = input.rateNum * bestP;
    *den = input.rateDen * bestQ;
    const std::int64_t g = std::gcd(*num, *den);
    *num /= g;
    *den /= g;
}

}  // namespace pixmill_run
