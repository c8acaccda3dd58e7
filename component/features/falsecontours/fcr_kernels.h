// The false-contour kernels, rows 31 to 35 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc FCR_AnalyzeHistogram;
extern OxaKernelDesc FCR_Detect;
extern OxaKernelDesc FCR_RemoveUV;
extern OxaKernelDesc FCR_RemoveY;

}  // namespace kernels
}  // namespace oxa
