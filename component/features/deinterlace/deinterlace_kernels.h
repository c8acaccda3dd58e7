// The deinterlacing kernels, rows 8, 9 and 19 of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc SubfieldsSplitter;
extern OxaKernelDesc DeinterlaceBOB;
extern OxaKernelDesc DeinterlaceWeave;

}  // namespace kernels
}  // namespace oxa
