// The deinterlacing kernels of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc SubfieldsSplitter;
extern OxaKernelDesc DeinterlaceBOB;
extern OxaKernelDesc DeinterlaceCAF7LumaProcessing;
extern OxaKernelDesc DeinterlaceWeave;
extern OxaKernelDesc DeinterlaceMA2ChromaProcessing;
extern OxaKernelDesc DeinterlaceMA2LumaProcessing;
extern OxaKernelDesc CalcDiffAndWave;
extern OxaKernelDesc ReconstructWeave;

}  // namespace kernels
}  // namespace oxa
