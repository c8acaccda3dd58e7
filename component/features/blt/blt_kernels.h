// The output stage's kernels: rows 1 to 7 of the kernel table, then the further kernels of the
// programs of rows 1, 2, 5, 6 and 7.
#pragma once

#include "oxa/kernel_table.h"

namespace oxa {
namespace kernels {

extern OxaKernelDesc CopyBlt;
extern OxaKernelDesc CopyBltEx;
extern OxaKernelDesc NV12AdjustColorsFast;
extern OxaKernelDesc NV12AdjustColors;
extern OxaKernelDesc NV12Bicubic;
extern OxaKernelDesc NV12CSC;
extern OxaKernelDesc NV12CSCBicubic;
// CopyBlt, CopyBltEx and NV12CSC for maps without rotation, reading their source columns from a
// table (in the programs of rows 1, 2 and 6), CopyBltEx's table form with a run of quads, and
// NV12CSC's table form for gamma 1.
extern OxaKernelDesc CopyBltTable;
extern OxaKernelDesc CopyBltExTable;
extern OxaKernelDesc CopyBltExTableRun;
extern OxaKernelDesc NV12CSCTable;
extern OxaKernelDesc NV12CSCTableNoGamma;
extern OxaKernelDesc NV12CSCTableLumaRun;
// The horizontal weights of both table scalers and NV12Bicubic with the chroma's table form in
// the same launch (in NV12Bicubic's program); NV12CSCBicubic's form for gamma 1 and its form for
// rotated maps (in its program).
extern OxaKernelDesc BltScaleWeights;
extern OxaKernelDesc NV12BicubicWithChroma;
extern OxaKernelDesc NV12CSCBicubicNoGamma;
extern OxaKernelDesc NV12CSCBicubicRotated;

}  // namespace kernels
}  // namespace oxa
