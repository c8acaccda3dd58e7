// The 16 x 16 dither of the false-contour smoothing, [row][column].
#pragma once

#include "oxa/types.h"

namespace oxa {
namespace fcr {

constexpr int DitheringSize = 16;
extern const oxa_float NoiseDithering16R[DitheringSize * DitheringSize];

}  // namespace fcr
}  // namespace oxa
