// The mosquito-noise kernels of the kernel table (classification rows).
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc MNR_PixelClassify;
extern OxaKernelDesc MNR_BlockClassify;
extern OxaKernelDesc MNR_SectorClassify;

}  // namespace kernels
}  // namespace oxa
