#include "oxa/kernel_table.h"

#include "features/blt/blt_kernels.h"
#include "features/velmovideo2/velmovideo2_kernels.h"
#include "oxa/kernel_registry.h"

namespace oxa {

namespace {

OxaKernelDesc* const kTable[] = {
    &kernels::CopyBlt,
    &kernels::CopyBltEx,
    &kernels::NV12AdjustColorsFast,
    &kernels::NV12AdjustColors,
    &kernels::NV12Bicubic,
    &kernels::NV12CSC,
    &kernels::NV12CSCBicubic,
    // 68 .. 84
    &kernels::VV2_BorderdetectStatScan,
    &kernels::VV2_BorderdetectVStatScan,
    &kernels::VV2_BorderdetectHStatScan,
    &kernels::VV2_MotionModelGenInitialMEPredictedLocations,
    &kernels::VV2_MotionModelFitToMotionVectorField,
    &kernels::VV2_MotionModelGenMEPredictedLocationsSimplified,
    &kernels::VV2_MotionSearch,
    &kernels::VV2_ScalingBicubic,
    &kernels::VV2_WarpFuseYNormalizedBlack,
    &kernels::VV2_WarpFuseUVNormalizedBlack,
    &kernels::VV2_WarpFuseYNormalizedEdge,
    &kernels::VV2_WarpFuseUVNormalizedEdge,
    &kernels::VV2_WarpFuseYNormalizedMirror,
    &kernels::VV2_WarpFuseUVNormalizedMirror,
    &kernels::VV2_WarpFuseBorderFillYNormalized,
    &kernels::VV2_WarpFuseBorderFillUVNormalized,
    &kernels::VV2_WarpFuseBorderFillBicubicYLDS,
};

}  // namespace

oxa_uint64 OxaKernelIdOf(OxaKernelDesc& desc) {
    if (desc.id == kKernelIdUnregistered)
        desc.id = RegisterKernel(desc.idName, desc.entryName, desc.programSize,
                                 reinterpret_cast<const oxa_uint8*>(desc.program), desc.options);
    return desc.id;
}

OxaKernelTable GetKernelTable() { return OxaKernelTable{kTable, sizeof(kTable) / sizeof(kTable[0])}; }

}  // namespace oxa
