// The false-contour kernels, rows 31 to 35 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc FCR_GatherHistogram;
extern OxaKernelDesc FCR_AnalyzeHistogram;
extern OxaKernelDesc FCR_DetectUV;
extern OxaKernelDesc FCR_DetectY;
extern OxaKernelDesc FCR_LPFFCMapY;

}  // namespace kernels
}  // namespace oxa
