// The pyramid-scaler kernels, rows 59 and 60 of the kernel table (one program).
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc PyramidScaleY;
extern OxaKernelDesc PyramidScaleUV;

}  // namespace kernels
}  // namespace oxa
