// The stabilisation kernels of the kernel table (no unit runs them).
#pragma once

#include "oxa/kernel_table.h"

namespace oxa::kernels {

// These are declarations only; the VV2_KERNEL lines in the source file define the objects. A name
// added here needs a line there, or code that uses it fails to link. The objects are not const, so
// a change made through one includer is seen by the others.
extern OxaKernelDesc VV2_BorderdetectStatScan;
extern OxaKernelDesc VV2_BorderdetectVStatScan;
extern OxaKernelDesc VV2_BorderdetectHStatScan;
extern OxaKernelDesc VV2_MotionModelGenInitialMEPredictedLocations;
extern OxaKernelDesc VV2_MotionModelFitToMotionVectorField;
extern OxaKernelDesc VV2_MotionModelGenMEPredictedLocationsSimplified;
extern OxaKernelDesc VV2_MotionSearch;
extern OxaKernelDesc VV2_ScalingBicubic;
extern OxaKernelDesc VV2_WarpFuseYNormalizedBlack;
extern OxaKernelDesc VV2_WarpFuseUVNormalizedBlack;
extern OxaKernelDesc VV2_WarpFuseYNormalizedEdge;
extern OxaKernelDesc VV2_WarpFuseUVNormalizedEdge;
extern OxaKernelDesc VV2_WarpFuseYNormalizedMirror;
extern OxaKernelDesc VV2_WarpFuseUVNormalizedMirror;
extern OxaKernelDesc VV2_WarpFuseBorderFillYNormalized;
extern OxaKernelDesc VV2_WarpFuseBorderFillUVNormalized;
extern OxaKernelDesc VV2_WarpFuseBorderFillBicubicYLDS;

}  // namespace oxa::kernels
