// Peak signal-to-noise ratio of two 8-bit sample runs, in dB (99 when equal).
#pragma once

#include <cmath>
#include <cstddef>

namespace testing_support {

// a and b hold at least count samples (any byte container).
template <typename A, typename B>
double Psnr(const A& a, const B& b, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double d = static_cast<double>(static_cast<unsigned char>(a[i])) - static_cast<unsigned char>(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(count) / sum);
}

}  // namespace testing_support
