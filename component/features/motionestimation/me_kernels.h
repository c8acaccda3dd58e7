// The motion-estimation kernels, rows 60 to 65 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc MedianFilter3x3;
extern OxaKernelDesc VectorsScale16to8Adv;
extern OxaKernelDesc FullSearch16x16AdvWithHistory;
extern OxaKernelDesc GlobalModelCoeffsLastLevel;
extern OxaKernelDesc Build2DHistogram;
extern OxaKernelDesc SearchGlobalMotionModelSimple;

}  // namespace kernels
}  // namespace oxa
