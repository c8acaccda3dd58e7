// The pyramid level rule on host bytes, from the kernels' own tap: the twin
// that the kernels are compared with.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// The level below a width x height image of packed rows of pixelSize-byte
// pixels (1: luma, 2: interleaved UV), as packed rows of the level's size.
Bytes PyramidLevelReference(const Bytes& in, int width, int height, int pixelSize);

}  // namespace testing_support
