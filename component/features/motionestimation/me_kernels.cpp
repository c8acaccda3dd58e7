/*
 * Joins OpenCL source texts linked into the binary into whole program strings, and gives each
 * kernel descriptor an entry name together with the text and size of its program. Several
 * descriptors can share one program and differ just in the names. The strings are built during
 * static initialisation and the descriptors take pointers into them, so the strings must be
 * defined first and must not change afterwards.
 */
#include "features/motionestimation/me_kernels.h"

#include <string>

#define ME_EMBEDDED(name)                           \
    extern const char pixmill_cl_##name[];          \
    extern const unsigned long pixmill_cl_##name##_size;
ME_EMBEDDED(features_motionestimation_me_search_math_cl_h)
ME_EMBEDDED(features_motionestimation_me_picture_cl)
ME_EMBEDDED(features_motionestimation_me_search_cl)
ME_EMBEDDED(features_motionestimation_me_median_cl)
ME_EMBEDDED(features_motionestimation_me_histogram_cl)
ME_EMBEDDED(features_motionestimation_me_scale_cl)
ME_EMBEDDED(features_motionestimation_me_global_model_cl)
#undef ME_EMBEDDED

namespace oxa {
namespace kernels {
namespace {

// The size is explicit, so the embedded array needs no terminating zero.
std::string Text(const char* text, unsigned long size) { return std::string(text, size); }
#define ME_TEXT(name) Text(pixmill_cl_features_motionestimation_##name, pixmill_cl_features_motionestimation_##name##_size)

// The search: the arithmetic shared with the CPU search, the picture reads, the kernel.
const std::string kSearchProgram = ME_TEXT(me_search_math_cl_h) + ME_TEXT(me_picture_cl) + ME_TEXT(me_search_cl);
const std::string kMedianProgram = ME_TEXT(me_median_cl);
// The scaling and the global model count vectors into one histogram alike.
const std::string kScaleProgram = ME_TEXT(me_picture_cl) + ME_TEXT(me_histogram_cl) + ME_TEXT(me_scale_cl);
const std::string kGlobalModelProgram = ME_TEXT(me_histogram_cl) + ME_TEXT(me_global_model_cl);
#undef ME_TEXT

}  // namespace

// Objects of one translation unit are initialised in order of definition; a descriptor moved above
// its string would call c_str() and size() on a string not yet constructed.
OxaKernelDesc MedianFilter3x3{L"MedianFilter3x3", "MedianFilter3x3", kMedianProgram.c_str(), kMedianProgram.size(), ""};
OxaKernelDesc VectorsScale16to8Adv{L"VectorsScale16to8Adv", "VectorsScale16to8Adv", kScaleProgram.c_str(),
                                   kScaleProgram.size(), ""};
OxaKernelDesc FullSearch16x16AdvWithHistory{L"FullSearch16x16AdvWithHistory", "FullSearch16x16AdvWithHistory",
                                            kSearchProgram.c_str(), kSearchProgram.size(), ""};
OxaKernelDesc GlobalModelCoeffsLastLevel{L"GlobalModelCoeffsLastLevel", "GlobalModelCoeffsLastLevel",
                                         kGlobalModelProgram.c_str(), kGlobalModelProgram.size(), ""};
// Shares its program text with the descriptors before and after it, so an edit to that text
// reaches all three kernels.
OxaKernelDesc Build2DHistogram{L"Build2DHistogram", "Build2DHistogram", kGlobalModelProgram.c_str(),
                               kGlobalModelProgram.size(), ""};
OxaKernelDesc SearchGlobalMotionModelSimple{L"SearchGlobalMotionModelSimple", "SearchGlobalMotionModelSimple",
                                            kGlobalModelProgram.c_str(), kGlobalModelProgram.size(), ""};

}  // namespace kernels
}  // namespace oxa
