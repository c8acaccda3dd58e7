// The colour-management kernels, rows 50 and 51 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc ColorManagementLutGeneration;
extern OxaKernelDesc ColorManagementApplyLUT;

}  // namespace kernels
}  // namespace oxa
