/*
 * Converts between interleaved pairs and two separate sample rows, in blocks of 16 pairs with a
 * plain loop for the rest. The rows must not overlap, as the restrict qualifiers promise.
 */
#include "chroma_pairs.h"

namespace pixmill_run {

namespace {

constexpr std::size_t kBlock = 16;

}  // namespace

void SplitPairs(const std::uint8_t* __restrict pairs, std::size_t count, std::uint8_t* __restrict first,
                std::uint8_t* __restrict second) {
    std::size_t x = 0;
    // For 35 pairs this covers 0 to 31 in two blocks and the loop after it handles the last three;
    // below 16 only that loop runs.
    for (; x + kBlock <= count; x += kBlock)
        for (std::size_t i = x; i < x + kBlock; ++i) {
            first[i] = pairs[2 * i];
            second[i] = pairs[2 * i + 1];
        }
    for (; x < count; ++x) {
        first[x] = pairs[2 * x];
        second[x] = pairs[2 * x + 1];
    }
}

void JoinPairs(const std::uint8_t* __restrict first, const std::uint8_t* __restrict second, std::size_t count,
               std::uint8_t* __restrict pairs) {
    std::size_t x = 0;
    for (; x + kBlock <= count; x += kBlock)
        for (std::size_t i = x; i < x + kBlock; ++i) {
            pairs[2 * i] = first[i];
            pairs[2 * i + 1] = second[i];
        }
    for (; x < count; ++x) {
        pairs[2 * x] = first[x];
        pairs[2 * x + 1] = second[x];
    }
}

}  // namespace pixmill_run
