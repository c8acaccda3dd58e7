// The dynamic-contrast kernels, rows 22 to 25 of the kernel table.
#pragma once

#include "features/dynamiccontrast/dc_histogram_kernel.h"
#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc DCLUT;
extern OxaKernelDesc DCGainUV;
extern OxaKernelDesc DCAlgorithm;

}  // namespace kernels
}  // namespace oxa
