#include "features/framerateconversion/frc_kernels.h"

#include <string>

#define PIXMILL_FRC_PROGRAM(name)                                            \
    extern const char pixmill_cl_features_framerateconversion_##name##_cl[]; \
    extern const unsigned long pixmill_cl_features_framerateconversion_##name##_cl_size;
PIXMILL_FRC_PROGRAM(frcvi_static_gain)
PIXMILL_FRC_PROGRAM(frcvi_fallback)
PIXMILL_FRC_PROGRAM(frcvi_blur)
PIXMILL_FRC_PROGRAM(frcvi_interpolate_common)
PIXMILL_FRC_PROGRAM(frcvi_interpolate_words)
PIXMILL_FRC_PROGRAM(frcvi_interpolate_linear)
#undef PIXMILL_FRC_PROGRAM

namespace oxa {
namespace kernels {
namespace {

// The interpolation helpers followed by one program's source.
std::string WithInterpolation(const char* source, unsigned long size) {
    std::string program(pixmill_cl_features_framerateconversion_frcvi_interpolate_common_cl,
                        pixmill_cl_features_framerateconversion_frcvi_interpolate_common_cl_size);
    program.append(source, size);
    return program;
}

// Defined before the descriptors that point into them.
const std::string kWords = WithInterpolation(pixmill_cl_features_framerateconversion_frcvi_interpolate_words_cl,
                                             pixmill_cl_features_framerateconversion_frcvi_interpolate_words_cl_size);
const std::string kLinear = WithInterpolation(pixmill_cl_features_framerateconversion_frcvi_interpolate_linear_cl,
                                              pixmill_cl_features_framerateconversion_frcvi_interpolate_linear_cl_size);

}  // namespace

OxaKernelDesc FRCVI_CalculateStaticGain{L"FRCVI_CalculateStaticGain", "FRCVI_CalculateStaticGain",
                                        pixmill_cl_features_framerateconversion_frcvi_static_gain_cl,
                                        pixmill_cl_features_framerateconversion_frcvi_static_gain_cl_size, ""};
OxaKernelDesc FRCVI_Fallback{L"FRCVI_Fallback", "FRCVI_Fallback",
                             pixmill_cl_features_framerateconversion_frcvi_fallback_cl,
                             pixmill_cl_features_framerateconversion_frcvi_fallback_cl_size, ""};
OxaKernelDesc FRCVI_BlurSeparate{L"FRCVI_BlurSeparate", "FRCVI_BlurSeparate",
                                 pixmill_cl_features_framerateconversion_frcvi_blur_cl,
                                 pixmill_cl_features_framerateconversion_frcvi_blur_cl_size, ""};
OxaKernelDesc FRCVI_MCInterpolate4x4{L"FRCVI_MCInterpolate4x4", "FRCVI_MCInterpolate4x4", kWords.c_str(), kWords.size(),
                                     ""};
OxaKernelDesc FRCVI_MCInterpolateSeparate{L"FRCVI_MCInterpolateSeparate", "FRCVI_MCInterpolateSeparate", kWords.c_str(),
                                          kWords.size(), ""};
OxaKernelDesc FRCVI_MCInterpolateLinear{L"FRCVI_MCInterpolateLinear", "FRCVI_MCInterpolateLinear", kLinear.c_str(),
                                        kLinear.size(), ""};

}  // namespace kernels
}  // namespace oxa
