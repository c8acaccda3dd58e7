// The scene-change kernels, rows 57 and 58 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc SCDDivergence;
extern OxaKernelDesc SCDHistogram;

}  // namespace kernels
}  // namespace oxa
