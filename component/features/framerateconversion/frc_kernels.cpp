/*
 * Assembles the OpenCL program texts of the frame-rate converter and describes its six kernels to
 * the kernel table. The sources are embedded character arrays with separate sizes. Programs that
 * need shared helpers are concatenated into constant strings during static initialisation, and the
 * descriptors then keep raw pointers into those strings. The fallback and blur kernels use their
 * embedded source as it stands.
 */
#include "features/framerateconversion/frc_kernels.h"

#include <initializer_list>
#include <string>
#include <utility>

// Declares one embedded source and its size. The expansion carries its own semicolons, so the uses
// below have none. It has to stay outside namespace oxa, or the names would refer to different,
// namespaced symbols.
#define PIXMILL_FRC_PROGRAM(name)                                            \
    extern const char pixmill_cl_features_framerateconversion_##name##_cl[]; \
    extern const unsigned long pixmill_cl_features_framerateconversion_##name##_cl_size;
PIXMILL_FRC_PROGRAM(frcvi_static_gain)
PIXMILL_FRC_PROGRAM(frcvi_fallback)
PIXMILL_FRC_PROGRAM(frcvi_blur)
PIXMILL_FRC_PROGRAM(frcvi_lanes)
PIXMILL_FRC_PROGRAM(frcvi_interpolate_common)
PIXMILL_FRC_PROGRAM(frcvi_interpolate_words)
PIXMILL_FRC_PROGRAM(frcvi_interpolate_linear)
#undef PIXMILL_FRC_PROGRAM

namespace oxa {
namespace kernels {
namespace {

// The lane helpers, then the given helpers and source (each a text and its size).
std::string WithLanes(std::initializer_list<std::pair<const char*, unsigned long>> sources) {
    // The explicit size sets the length, so the array need not end in a null character.
    std::string program(pixmill_cl_features_framerateconversion_frcvi_lanes_cl,
                        pixmill_cl_features_framerateconversion_frcvi_lanes_cl_size);
    // Helpers go ahead of the code that calls them because the result is compiled as one text; the
    // order of the list is the order in the program.
    for (const auto& [text, size] : sources) program.append(text, size);
    return program;
}

// The lane and interpolation helpers followed by one program's source.
std::string WithInterpolation(const char* source, unsigned long size) {
    return WithLanes({{pixmill_cl_features_framerateconversion_frcvi_interpolate_common_cl,
                       pixmill_cl_features_framerateconversion_frcvi_interpolate_common_cl_size},
                      {source, size}});
}

// Defined before the descriptors that point into them.
const std::string kStaticGain = WithLanes({{pixmill_cl_features_framerateconversion_frcvi_static_gain_cl,
                                            pixmill_cl_features_framerateconversion_frcvi_static_gain_cl_size}});
// Initialisation within one source file follows the order of definition. Were a descriptor placed
// above its string, it would take c_str() and size() of an object not yet constructed.
const std::string kWords = WithInterpolation(pixmill_cl_features_framerateconversion_frcvi_interpolate_words_cl,
                                             pixmill_cl_features_framerateconversion_frcvi_interpolate_words_cl_size);
const std::string kLinear = WithInterpolation(pixmill_cl_features_framerateconversion_frcvi_interpolate_linear_cl,
                                              pixmill_cl_features_framerateconversion_frcvi_interpolate_linear_cl_size);

}  // namespace

// The pointer stays valid because the string is constant and has static lifetime.
OxaKernelDesc FRCVI_CalculateStaticGain{L"FRCVI_CalculateStaticGain", "FRCVI_CalculateStaticGain",
                                        kStaticGain.c_str(), kStaticGain.size(), ""};
OxaKernelDesc FRCVI_Fallback{L"FRCVI_Fallback", "FRCVI_Fallback",
                             pixmill_cl_features_framerateconversion_frcvi_fallback_cl,
                             pixmill_cl_features_framerateconversion_frcvi_fallback_cl_size, ""};
OxaKernelDesc FRCVI_BlurSeparate{L"FRCVI_BlurSeparate", "FRCVI_BlurSeparate",
                                 pixmill_cl_features_framerateconversion_frcvi_blur_cl,
                                 pixmill_cl_features_framerateconversion_frcvi_blur_cl_size, ""};
// This kernel and FRCVI_MCInterpolateSeparate share one program text; the entry name tells them
// apart.
OxaKernelDesc FRCVI_MCInterpolate4x4{L"FRCVI_MCInterpolate4x4", "FRCVI_MCInterpolate4x4", kWords.c_str(), kWords.size(),
                                     ""};
OxaKernelDesc FRCVI_MCInterpolateSeparate{L"FRCVI_MCInterpolateSeparate", "FRCVI_MCInterpolateSeparate", kWords.c_str(),
                                          kWords.size(), ""};
OxaKernelDesc FRCVI_MCInterpolateLinear{L"FRCVI_MCInterpolateLinear", "FRCVI_MCInterpolateLinear", kLinear.c_str(),
                                        kLinear.size(), ""};

}  // namespace kernels
}  // namespace oxa
