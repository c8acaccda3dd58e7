// The edge enhancement kernel, row 26 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc EdgeEnhancement;

}  // namespace kernels
}  // namespace oxa
