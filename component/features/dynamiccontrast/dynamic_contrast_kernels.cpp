/*
 * Defines the kernel descriptors of dynamic contrast, each joining a wide name and a narrow name
 * to an embedded program text and its size. The units refer to kernels through such descriptors,
 * so the program text is named only here.
 */
#include "features/dynamiccontrast/dynamic_contrast_kernels.h"

// The arrays are defined elsewhere and declared here without a length, so sizeof cannot be used on
// them and each comes with a size symbol. The extern is needed because a const object at namespace
// scope would otherwise have internal linkage.
extern const char pixmill_cl_features_dynamiccontrast_dc_lut_cl[];
extern const unsigned long pixmill_cl_features_dynamiccontrast_dc_lut_cl_size;
extern const char pixmill_cl_features_dynamiccontrast_dc_gain_uv_cl[];
extern const unsigned long pixmill_cl_features_dynamiccontrast_dc_gain_uv_cl_size;
extern const char pixmill_cl_features_dynamiccontrast_dc_histogram_cl[];
extern const unsigned long pixmill_cl_features_dynamiccontrast_dc_histogram_cl_size;
extern const char pixmill_cl_features_dynamiccontrast_dc_algorithm_cl[];
extern const unsigned long pixmill_cl_features_dynamiccontrast_dc_algorithm_cl_size;

namespace oxa {
namespace kernels {

OxaKernelDesc DCLUT{L"DCLUT", "DCLUT", pixmill_cl_features_dynamiccontrast_dc_lut_cl,
                    pixmill_cl_features_dynamiccontrast_dc_lut_cl_size, ""};
OxaKernelDesc DCGainUV{L"DCGainUV", "DCGainUV", pixmill_cl_features_dynamiccontrast_dc_gain_uv_cl,
                       pixmill_cl_features_dynamiccontrast_dc_gain_uv_cl_size, ""};
// The shared luma histogram program (also run under other ids).
OxaKernelDesc DCHistogram{L"DCHistogram", "histogram", pixmill_cl_features_dynamiccontrast_dc_histogram_cl,
                          pixmill_cl_features_dynamiccontrast_dc_histogram_cl_size, ""};
OxaKernelDesc DCAlgorithm{L"DCAlgorithm", "DCAlgorithm", pixmill_cl_features_dynamiccontrast_dc_algorithm_cl,
                          pixmill_cl_features_dynamiccontrast_dc_algorithm_cl_size, ""};

}  // namespace kernels
}  // namespace oxa
