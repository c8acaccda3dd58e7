// The temporal denoiser's kernels, rows 42 and 43 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc VQFMATNR;
extern OxaKernelDesc BasicVQDenoise;

}  // namespace kernels
}  // namespace oxa
