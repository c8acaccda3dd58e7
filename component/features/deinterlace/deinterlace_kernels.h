// The deinterlacing kernels of the kernel table.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc SubfieldsSplitter;
extern OxaKernelDesc DeinterlaceBOB;
extern OxaKernelDesc DeinterlaceCAF7LumaProcessing;
extern OxaKernelDesc PullDownDetect;
// The HD0 and HD1 descriptors are one kernel built twice, with the macro HD as 0 or 1. The choice
// is fixed when the program is built, so a caller makes it by picking the descriptor.
extern OxaKernelDesc SpatialProcessingHD0;
extern OxaKernelDesc SpatialProcessingHD1;
extern OxaKernelDesc TemporalChromaProcessing;
extern OxaKernelDesc TemporalProcessingHD0;
extern OxaKernelDesc TemporalProcessingHD1;
extern OxaKernelDesc DeinterlaceWeave;
extern OxaKernelDesc DeinterlaceMA2ChromaProcessing;
extern OxaKernelDesc DeinterlaceMA2LumaProcessing;
extern OxaKernelDesc CalcDiffAndWave;
extern OxaKernelDesc ReconstructWeave;

}  // namespace kernels
}  // namespace oxa
