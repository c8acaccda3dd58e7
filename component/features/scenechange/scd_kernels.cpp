/*
 * Builds the program texts of the two scene-change kernels during static initialisation and
 * describes each kernel by its name and text. Divergence and histogram are separate programs, and
 * WithMath puts the same arithmetic in front of both.
 */
#include "features/scenechange/scd_kernels.h"

#include <string>

extern const char pixmill_cl_features_scenechange_scd_math_cl_h[];
extern const unsigned long pixmill_cl_features_scenechange_scd_math_cl_h_size;
extern const char pixmill_cl_features_scenechange_scd_divergence_cl[];
extern const unsigned long pixmill_cl_features_scenechange_scd_divergence_cl_size;
extern const char pixmill_cl_features_scenechange_scd_histogram_cl[];
extern const unsigned long pixmill_cl_features_scenechange_scd_histogram_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The arithmetic shared with the CPU units, then the kernel.
std::string WithMath(const char* kernel, unsigned long size) {
    // The arithmetic comes first because OpenCL C needs functions and macros declared before the
    // kernel text that uses them.
    return std::string(pixmill_cl_features_scenechange_scd_math_cl_h, pixmill_cl_features_scenechange_scd_math_cl_h_size)
        .append(kernel, size);
}

const std::string kDivergenceProgram =
    WithMath(pixmill_cl_features_scenechange_scd_divergence_cl, pixmill_cl_features_scenechange_scd_divergence_cl_size);
const std::string kHistogramProgram =
    WithMath(pixmill_cl_features_scenechange_scd_histogram_cl, pixmill_cl_features_scenechange_scd_histogram_cl_size);

}  // namespace

// Both descriptors read c_str() and size() while being initialised, so they must stay below the
// two program strings.
OxaKernelDesc SCDDivergence{L"SCDDivergence", "SCDDivergence", kDivergenceProgram.c_str(), kDivergenceProgram.size(),
                            ""};
OxaKernelDesc SCDHistogram{L"SCDHistogram", "SCDHistogram", kHistogramProgram.c_str(), kHistogramProgram.size(), ""};

}  // namespace kernels
}  // namespace oxa
