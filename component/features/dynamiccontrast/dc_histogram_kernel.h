// The luma histogram kernel: dynamic contrast's, also run by mosquito-noise reduction.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc DCHistogram;

}  // namespace kernels
}  // namespace oxa
