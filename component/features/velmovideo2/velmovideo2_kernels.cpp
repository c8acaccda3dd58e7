/*
 * Defines the descriptors of the stabilisation kernels, each tying a table name and an entry point
 * to an embedded program text. Several descriptors share one program and differ just in their
 * entry point, so an edit to one program text can affect a whole group of kernels.
 */
#include "features/velmovideo2/velmovideo2_kernels.h"

#include "oxa/trace.h"

// Declared at global scope because the arrays live outside oxa::kernels. The arrays have no bound
// here, so sizeof cannot be used on them and each needs its separate size constant.
extern const char pixmill_cl_features_velmovideo2_vv2_borderdetect_cl[];
extern const unsigned long pixmill_cl_features_velmovideo2_vv2_borderdetect_cl_size;
extern const char pixmill_cl_features_velmovideo2_vv2_motion_model_cl[];
extern const unsigned long pixmill_cl_features_velmovideo2_vv2_motion_model_cl_size;
extern const char pixmill_cl_features_velmovideo2_vv2_motion_search_cl[];
extern const unsigned long pixmill_cl_features_velmovideo2_vv2_motion_search_cl_size;
extern const char pixmill_cl_features_velmovideo2_vv2_scaling_cl[];
extern const unsigned long pixmill_cl_features_velmovideo2_vv2_scaling_cl_size;
extern const char pixmill_cl_features_velmovideo2_vv2_warp_fuse_cl[];
extern const unsigned long pixmill_cl_features_velmovideo2_vv2_warp_fuse_cl_size;
extern const char pixmill_cl_features_velmovideo2_vv2_warp_fuse_border_fill_cl[];
extern const unsigned long pixmill_cl_features_velmovideo2_vv2_warp_fuse_border_fill_cl_size;

namespace oxa::kernels {

// Id serves both as the variable's name and, turned into a wide string, as the descriptor's name.
// Program is pasted into the names of the text array and its size, so the two cannot be
// mismatched: vv2_scaling yields pixmill_cl_features_velmovideo2_vv2_scaling_cl and the same name
// with _size.
#define VV2_KERNEL(Id, Entry, Program)                                                                   \
    OxaKernelDesc Id{OXA_WIDEN(#Id), Entry, pixmill_cl_features_velmovideo2_##Program##_cl,             \
                     pixmill_cl_features_velmovideo2_##Program##_cl_size, ""}

// The entry points of this program do not follow the Ids: the V variant uses colproc and the H
// variant rowproc. Renaming an Id leaves the entry string alone, which has to match the function
// in the program text.
VV2_KERNEL(VV2_BorderdetectStatScan, "statscan", vv2_borderdetect);
VV2_KERNEL(VV2_BorderdetectVStatScan, "colproc", vv2_borderdetect);
VV2_KERNEL(VV2_BorderdetectHStatScan, "rowproc", vv2_borderdetect);
VV2_KERNEL(VV2_MotionModelGenInitialMEPredictedLocations, "GenInitialMEPredictedLocations", vv2_motion_model);
VV2_KERNEL(VV2_MotionModelFitToMotionVectorField, "FitToMotionVectorField", vv2_motion_model);
VV2_KERNEL(VV2_MotionModelGenMEPredictedLocationsSimplified, "GenMEPredictedLocationsSimplified", vv2_motion_model);
VV2_KERNEL(VV2_MotionSearch, "MotionSearch", vv2_motion_search);
VV2_KERNEL(VV2_ScalingBicubic, "ScalingBicubic", vv2_scaling);
VV2_KERNEL(VV2_WarpFuseYNormalizedBlack, "WarpFuseYNormalizedBlack", vv2_warp_fuse);
VV2_KERNEL(VV2_WarpFuseUVNormalizedBlack, "WarpFuseUVNormalizedBlack", vv2_warp_fuse);
VV2_KERNEL(VV2_WarpFuseYNormalizedEdge, "WarpFuseYNormalizedEdge", vv2_warp_fuse);
VV2_KERNEL(VV2_WarpFuseUVNormalizedEdge, "WarpFuseUVNormalizedEdge", vv2_warp_fuse);
VV2_KERNEL(VV2_WarpFuseYNormalizedMirror, "WarpFuseYNormalizedMirror", vv2_warp_fuse);
VV2_KERNEL(VV2_WarpFuseUVNormalizedMirror, "WarpFuseUVNormalizedMirror", vv2_warp_fuse);
VV2_KERNEL(VV2_WarpFuseBorderFillYNormalized, "WarpFuseBorderFillYNormalized", vv2_warp_fuse_border_fill);
VV2_KERNEL(VV2_WarpFuseBorderFillUVNormalized, "WarpFuseBorderFillUVNormalized", vv2_warp_fuse_border_fill);
VV2_KERNEL(VV2_WarpFuseBorderFillBicubicYLDS, "WarpFuseBorderFillBicubicYLDS", vv2_warp_fuse_border_fill);

}  // namespace oxa::kernels
