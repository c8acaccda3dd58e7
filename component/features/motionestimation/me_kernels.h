// The motion-estimation kernels of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc FullSearch16x16AdvWithHistory;

}  // namespace kernels
}  // namespace oxa
