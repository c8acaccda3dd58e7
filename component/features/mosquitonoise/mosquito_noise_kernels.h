// The mosquito-noise kernels of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc MNR_PixelClassify;
extern OxaKernelDesc MNR_BlockClassify;
extern OxaKernelDesc MNR_Maximum;
extern OxaKernelDesc MNR_SectorClassify;
extern OxaKernelDesc MNR_Remove;
extern OxaKernelDesc MNR_SeparateFilter;

}  // namespace kernels
}  // namespace oxa
