// The colour-management kernels, rows 44 to 49 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc SkinToneHistogramCollection;
extern OxaKernelDesc SkinToneHistogramNormalization;
extern OxaKernelDesc SkinToneUVCorrection;
extern OxaKernelDesc SkinToneFindGauss;
extern OxaKernelDesc ColorManagementLutGeneration;
extern OxaKernelDesc ColorManagementApplyLUT;

}  // namespace kernels
}  // namespace oxa
