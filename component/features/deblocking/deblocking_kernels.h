// The deblocking kernels, rows 27 to 30 of the kernel table: one program.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc DetectBlocks;
extern OxaKernelDesc DetectBlocksPass2;
extern OxaKernelDesc VerticalRemoval;
extern OxaKernelDesc HorisontalRemoval;

}  // namespace kernels
}  // namespace oxa
