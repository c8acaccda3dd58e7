/*
 * Defines the descriptors that tie each colour-management kernel's name and entry point to its
 * embedded OpenCL source. Four of them point straight at their embedded arrays. The table
 * generation and apply kernels share the region window code, so their sources are first joined
 * with it in two static strings, whose characters the descriptors then point into.
 */
#include "features/colormanagement/color_management_kernels.h"

#include <string>

// Declared outside the namespaces because the embedded arrays have global names. Each array comes
// with its size, since its extent is not known here.
extern const char pixmill_cl_features_colormanagement_region_window_cl_h[];
extern const unsigned long pixmill_cl_features_colormanagement_region_window_cl_h_size;
extern const char pixmill_cl_features_colormanagement_cm_lut_generation_cl[];
extern const unsigned long pixmill_cl_features_colormanagement_cm_lut_generation_cl_size;
extern const char pixmill_cl_features_colormanagement_cm_apply_lut_cl[];
extern const unsigned long pixmill_cl_features_colormanagement_cm_apply_lut_cl_size;
extern const char pixmill_cl_features_colormanagement_st_histogram_collection_cl[];
extern const unsigned long pixmill_cl_features_colormanagement_st_histogram_collection_cl_size;
extern const char pixmill_cl_features_colormanagement_st_hist_norm_cl[];
extern const unsigned long pixmill_cl_features_colormanagement_st_hist_norm_cl_size;
extern const char pixmill_cl_features_colormanagement_st_uv_correction_cl[];
extern const unsigned long pixmill_cl_features_colormanagement_st_uv_correction_cl_size;
extern const char pixmill_cl_features_colormanagement_st_find_gauss_cl[];
extern const unsigned long pixmill_cl_features_colormanagement_st_find_gauss_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The region window, then the kernel.
std::string WithWindow(const char* source, unsigned long size) {
    // Both parts are copied by explicit size, so neither needs a terminating zero. The window goes
    // first because OpenCL C, like C, needs declarations ahead of their use.
    return std::string(pixmill_cl_features_colormanagement_region_window_cl_h,
                       pixmill_cl_features_colormanagement_region_window_cl_h_size)
        .append(source, size);
}

// Must stay above the descriptors: objects in one source file are initialised in order of
// definition, and c_str() and size() below need finished strings.
const std::string kLutGeneration = WithWindow(pixmill_cl_features_colormanagement_cm_lut_generation_cl,
                                              pixmill_cl_features_colormanagement_cm_lut_generation_cl_size);
const std::string kApplyLut = WithWindow(pixmill_cl_features_colormanagement_cm_apply_lut_cl,
                                         pixmill_cl_features_colormanagement_cm_apply_lut_cl_size);

}  // namespace

OxaKernelDesc SkinToneHistogramCollection{L"SkinToneHistogramCollection", "HistogramCollection", pixmill_cl_features_colormanagement_st_histogram_collection_cl,
    pixmill_cl_features_colormanagement_st_histogram_collection_cl_size, ""};
OxaKernelDesc SkinToneHistogramNormalization{L"SkinToneHistogramNormalization", "HistNorm", pixmill_cl_features_colormanagement_st_hist_norm_cl,
    pixmill_cl_features_colormanagement_st_hist_norm_cl_size, ""};
OxaKernelDesc SkinToneUVCorrection{L"SkinToneUVCorrection", "UVCorrection", pixmill_cl_features_colormanagement_st_uv_correction_cl,
    pixmill_cl_features_colormanagement_st_uv_correction_cl_size, ""};
OxaKernelDesc SkinToneFindGauss{L"SkinToneFindGauss", "FindGauss", pixmill_cl_features_colormanagement_st_find_gauss_cl,
    pixmill_cl_features_colormanagement_st_find_gauss_cl_size, ""};
// Keeps a pointer into kLutGeneration and not a copy, so that string must never be changed; being
// const and static, it lasts as long as the descriptor.
OxaKernelDesc ColorManagementLutGeneration{L"ColorManagementLutGeneration", "LUTGeneration", kLutGeneration.c_str(),
                                           kLutGeneration.size(), ""};
OxaKernelDesc ColorManagementApplyLUT{L"ColorManagementApplyLUT", "ApplyLut", kApplyLut.c_str(), kApplyLut.size(),
                                      ""};

}  // namespace kernels
}  // namespace oxa
