// The dynamic-contrast kernels, rows 22 to 25 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc DCLUT;
extern OxaKernelDesc DCGainUV;
extern OxaKernelDesc DCHistogram;
extern OxaKernelDesc DCAlgorithm;

}  // namespace kernels
}  // namespace oxa
