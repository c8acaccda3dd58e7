// NV12 chroma rows hold U,V pairs; y4m keeps U and V in planes of their own.
// Both loops run in blocks that the compiler turns into vector code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixmill_run {

// The count pairs of a row into count first and count second samples.
void SplitPairs(const std::uint8_t* pairs, std::size_t count, std::uint8_t* first, std::uint8_t* second);
// count first and count second samples into a row of count pairs.
void JoinPairs(const std::uint8_t* first, const std::uint8_t* second, std::size_t count, std::uint8_t* pairs);

}  // namespace pixmill_run
