// The kernel table: the features' kernels in their build order.
#include "features/blt/blt_kernels.h"
#include "features/colormanagement/color_management_kernels.h"
#include "features/deblocking/deblocking_kernels.h"
#include "features/deinterlace/deinterlace_kernels.h"
#include "features/dynamiccontrast/dynamic_contrast_kernels.h"
#include "features/edgeenhancement/edge_enhancement_kernels.h"
#include "features/falsecontours/fcr_kernels.h"
#include "features/framerateconversion/frc_kernels.h"
#include "features/mosquitonoise/mosquito_noise_kernels.h"
#include "features/motionestimation/me_kernels.h"
#include "features/pyramidscaler/pyramid_scaler_kernels.h"
#include "features/scenechange/scd_kernels.h"
#include "features/temporaldenoise/temporal_denoise_kernels.h"
#include "features/velmovideo2/velmovideo2_kernels.h"
#include "oxa/kernel_table.h"

namespace oxa {

namespace {

using namespace kernels;

// Each row is the address of a kernel descriptor from one of the feature headers above, found
// without qualification through the using directive for the kernels namespace. The pointers are
// const but the descriptors are not, so code holding the table can change a descriptor but not
// which one a row names. Position matters to whoever indexes the table: the group remarks count
// from 1 while the array counts from 0, so CopyBlt is index 0 and SubfieldsSplitter index 7. A row
// added in the middle moves every later one up by one.
OxaKernelDesc* const kKernelRows[] = {
    // 1 .. 7
    &CopyBlt,
    &CopyBltEx,
    &NV12AdjustColorsFast,
    &NV12AdjustColors,
    &NV12Bicubic,
    &NV12CSC,
    &NV12CSCBicubic,
    // 8 .. 19
    &SubfieldsSplitter,
    &DeinterlaceBOB,
    &DeinterlaceCAF7LumaProcessing,
    &PullDownDetect,
    &SpatialProcessingHD0,
    &SpatialProcessingHD1,
    &TemporalChromaProcessing,
    &TemporalProcessingHD0,
    &TemporalProcessingHD1,
    &DeinterlaceMA2ChromaProcessing,
    &DeinterlaceMA2LumaProcessing,
    &DeinterlaceWeave,
    &CalcDiffAndWave,
    &ReconstructWeave,
    // 22 .. 25
    &DCLUT,
    &DCGainUV,
    &DCHistogram,
    &DCAlgorithm,
    // 26 .. 30
    &EdgeEnhancement,
    &DetectBlocks,
    &DetectBlocksPass2,
    &VerticalRemoval,
    &HorisontalRemoval,
    // 31 .. 35
    &FCR_AnalyzeHistogram,
    &FCR_Detect,
    &FCR_RemoveUV,
    &FCR_RemoveY,
    // 36 .. 41
    &MNR_PixelClassify,
    &MNR_BlockClassify,
    &MNR_Maximum,
    &MNR_SectorClassify,
    &MNR_Remove,
    &MNR_SeparateFilter,
    // 42 .. 49
    &VQFMATNR,
    &BasicVQDenoise,
    &SkinToneHistogramCollection,
    &SkinToneHistogramNormalization,
    &SkinToneUVCorrection,
    &SkinToneFindGauss,
    &ColorManagementLutGeneration,
    &ColorManagementApplyLUT,
    // 50 .. 55
    &FRCVI_CalculateStaticGain,
    &FRCVI_Fallback,
    &FRCVI_BlurSeparate,
    &FRCVI_MCInterpolate4x4,
    &FRCVI_MCInterpolateSeparate,
    &FRCVI_MCInterpolateLinear,
    // 56 .. 57
    &SCDDivergence,
    &SCDHistogram,
    // 58 .. 59
    &PyramidScaleY,
    &PyramidScaleUV,
    // 60 .. 65
    &MedianFilter3x3,
    &VectorsScale16to8Adv,
    &FullSearch16x16AdvWithHistory,
    &GlobalModelCoeffsLastLevel,
    &Build2DHistogram,
    &SearchGlobalMotionModelSimple,
    // 66 .. 82
    &VV2_BorderdetectStatScan,
    &VV2_BorderdetectVStatScan,
    &VV2_BorderdetectHStatScan,
    &VV2_MotionModelGenInitialMEPredictedLocations,
    &VV2_MotionModelFitToMotionVectorField,
    &VV2_MotionModelGenMEPredictedLocationsSimplified,
    &VV2_MotionSearch,
    &VV2_ScalingBicubic,
    &VV2_WarpFuseYNormalizedBlack,
    &VV2_WarpFuseUVNormalizedBlack,
    &VV2_WarpFuseYNormalizedEdge,
    &VV2_WarpFuseUVNormalizedEdge,
    &VV2_WarpFuseYNormalizedMirror,
    &VV2_WarpFuseUVNormalizedMirror,
    &VV2_WarpFuseBorderFillYNormalized,
    &VV2_WarpFuseBorderFillUVNormalized,
    &VV2_WarpFuseBorderFillBicubicYLDS,
};

}  // namespace

// The returned struct carries the address of the array and its row count, not a copy of the rows.
// The array has static storage duration, so the pointer stays valid after the call. The count
// comes from dividing the array's size by the size of one row, so it follows when rows are added
// or removed. That works only while kKernelRows is a real array in this scope; the same division
// on a plain pointer would give 1.
OxaKernelTable GetKernelTable() { return OxaKernelTable{kKernelRows, sizeof(kKernelRows) / sizeof(kKernelRows[0])}; }

}  // namespace oxa
