// The frame-rate converter's kernels, rows 50 to 55 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc FRCVI_CalculateStaticGain;
extern OxaKernelDesc FRCVI_Fallback;
extern OxaKernelDesc FRCVI_BlurSeparate;
extern OxaKernelDesc FRCVI_MCInterpolate4x4;
extern OxaKernelDesc FRCVI_MCInterpolateSeparate;
extern OxaKernelDesc FRCVI_MCInterpolateLinear;

}  // namespace kernels
}  // namespace oxa
