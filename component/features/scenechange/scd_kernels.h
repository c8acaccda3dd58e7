// The scene-change kernels, rows 56 and 57 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc SCDDivergence;
extern OxaKernelDesc SCDHistogram;

}  // namespace kernels
}  // namespace oxa
