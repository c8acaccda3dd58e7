// The pyramid-scaler kernels, rows 58 and 59 of the kernel table (one program).
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc PyramidScaleY;
extern OxaKernelDesc PyramidScaleUV;

}  // namespace kernels
}  // namespace oxa
