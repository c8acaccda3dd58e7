/*
 * Joins the shared scaling arithmetic and the pyramid kernels into one program text at start-up
 * and gives that same text to the luma and UV kernel descriptors.
 */
#include "features/pyramidscaler/pyramid_scaler_kernels.h"

#include <string>

extern const char pixmill_cl_features_pyramidscaler_pyramid_scale_math_cl_h[];
extern const unsigned long pixmill_cl_features_pyramidscaler_pyramid_scale_math_cl_h_size;
extern const char pixmill_cl_features_pyramidscaler_pyramid_scale_cl[];
extern const unsigned long pixmill_cl_features_pyramidscaler_pyramid_scale_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The tap shared with the host reference, then the kernels.
const std::string kProgram =
    std::string(pixmill_cl_features_pyramidscaler_pyramid_scale_math_cl_h,
                pixmill_cl_features_pyramidscaler_pyramid_scale_math_cl_h_size)
        .append(pixmill_cl_features_pyramidscaler_pyramid_scale_cl, pixmill_cl_features_pyramidscaler_pyramid_scale_cl_size);

}  // namespace

// Has to stay below kProgram: namespace-scope objects in one source are built in order of
// definition, so higher up c_str() would run on a string not yet constructed.
OxaKernelDesc PyramidScaleY{L"PyramidScaleY", "PyramidScaleY", kProgram.c_str(), kProgram.size(), ""};
OxaKernelDesc PyramidScaleUV{L"PyramidScaleUV", "PyramidScaleUV", kProgram.c_str(), kProgram.size(), ""};

}  // namespace kernels
}  // namespace oxa
