/*
 * Joins embedded OpenCL source fragments into complete program texts during static initialisation
 * and describes each kernel by a name, an entry point, a text and build options. Several
 * descriptors share one text and differ in entry point or options. The descriptors keep raw
 * pointers into the strings, so the strings must be initialised first and stay unmodified while a
 * descriptor is in use. Initialisation follows the order of definition within a source file, which
 * makes the order below part of the behaviour.
 */
#include "features/blt/blt_kernels.h"

#include <string>

// Each fragment comes with a separate size because sizeof cannot be applied to an extern array of
// unknown bound.
extern const char pixmill_cl_features_blt_blt_power_cl[];
extern const unsigned long pixmill_cl_features_blt_blt_power_cl_size;
extern const char pixmill_cl_features_blt_blt_common_cl[];
extern const unsigned long pixmill_cl_features_blt_blt_common_cl_size;
extern const char pixmill_cl_features_blt_blt_bicubic_common_cl[];
extern const unsigned long pixmill_cl_features_blt_blt_bicubic_common_cl_size;
extern const char pixmill_cl_features_blt_blt_chroma_run_cl[];
extern const unsigned long pixmill_cl_features_blt_blt_chroma_run_cl_size;
extern const char pixmill_cl_features_blt_copy_blt_cl[];
extern const unsigned long pixmill_cl_features_blt_copy_blt_cl_size;
extern const char pixmill_cl_features_blt_nv12_adjust_colors_cl[];
extern const unsigned long pixmill_cl_features_blt_nv12_adjust_colors_cl_size;
extern const char pixmill_cl_features_blt_nv12_adjust_colors_fast_cl[];
extern const unsigned long pixmill_cl_features_blt_nv12_adjust_colors_fast_cl_size;
extern const char pixmill_cl_features_blt_nv12_adjust_colors_gamma_cl[];
extern const unsigned long pixmill_cl_features_blt_nv12_adjust_colors_gamma_cl_size;
extern const char pixmill_cl_features_blt_nv12_bicubic_cl[];
extern const unsigned long pixmill_cl_features_blt_nv12_bicubic_cl_size;
extern const char pixmill_cl_features_blt_nv12_csc_cl[];
extern const unsigned long pixmill_cl_features_blt_nv12_csc_cl_size;
extern const char pixmill_cl_features_blt_nv12_csc_bicubic_cl[];
extern const unsigned long pixmill_cl_features_blt_nv12_csc_bicubic_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The shared helpers followed by one program's source.
std::string WithHelpers(const std::string& source) {
    // The length is passed explicitly, so the text does not depend on a terminating zero in the
    // array. Helpers go first because OpenCL C, like C, needs declarations ahead of their use.
    std::string program(pixmill_cl_features_blt_blt_power_cl, pixmill_cl_features_blt_blt_power_cl_size);
    program.append(pixmill_cl_features_blt_blt_common_cl, pixmill_cl_features_blt_blt_common_cl_size);
    return program.append(source);
}
std::string WithHelpers(const char* source, unsigned long size) { return WithHelpers(std::string(source, size)); }

// The chroma table form's helpers followed by one program's source.
const std::string kChromaRun(pixmill_cl_features_blt_blt_chroma_run_cl, pixmill_cl_features_blt_blt_chroma_run_cl_size);
// Works on a copy, so kChromaRun stays unchanged for the next program. That constant must be
// defined above every string built through this function, since those run during the same
// initialisation.
std::string WithChromaRun(const char* source, unsigned long size) { return std::string(kChromaRun).append(source, size); }

// Defined before the descriptors that point into them.
const std::string kCopyBlt = WithHelpers(
    WithChromaRun(pixmill_cl_features_blt_copy_blt_cl, pixmill_cl_features_blt_copy_blt_cl_size));
// This text has no chroma run helpers; only the copy and the bicubic programs include them.
const std::string kCsc = WithHelpers(pixmill_cl_features_blt_nv12_csc_cl, pixmill_cl_features_blt_nv12_csc_cl_size);

// The colour adjustment's helpers followed by one of its kernels: each kernel is a program of its own,
// so that the two compile side by side (the gamma one alone takes most of a cold build's time).
std::string WithAdjustHelpers(const char* source, unsigned long size) {
    // append returns a reference to the temporary string, and returning by value copies the text
    // before that temporary is destroyed.
    return WithHelpers(pixmill_cl_features_blt_nv12_adjust_colors_cl, pixmill_cl_features_blt_nv12_adjust_colors_cl_size)
        .append(source, size);
}

// The resulting order is power, common, adjustment helpers, then the fast kernel.
const std::string kAdjustColorsFast = WithAdjustHelpers(pixmill_cl_features_blt_nv12_adjust_colors_fast_cl,
                                                        pixmill_cl_features_blt_nv12_adjust_colors_fast_cl_size);
// The gamma fragment supplies the entry point named plain NV12AdjustColors, so the descriptor's
// name differs from the fragment's.
const std::string kAdjustColors = WithAdjustHelpers(pixmill_cl_features_blt_nv12_adjust_colors_gamma_cl,
                                                    pixmill_cl_features_blt_nv12_adjust_colors_gamma_cl_size);

// The table scalers' programs have helpers of their own as well.
std::string WithScalingHelpers(const std::string& source) {
    // The scaling helpers follow the shared ones and precede the program. For kBicubic the full
    // order is power, common, bicubic common, chroma run, then the nv12 bicubic source.
    return WithHelpers(pixmill_cl_features_blt_blt_bicubic_common_cl, pixmill_cl_features_blt_blt_bicubic_common_cl_size)
        .append(source);
}

const std::string kBicubic = WithScalingHelpers(
    WithChromaRun(pixmill_cl_features_blt_nv12_bicubic_cl, pixmill_cl_features_blt_nv12_bicubic_cl_size));
// The fragment is wrapped in a string by hand because WithScalingHelpers, unlike WithHelpers, has
// no overload for an array and its size.
const std::string kCscBicubic = WithScalingHelpers(
    std::string(pixmill_cl_features_blt_nv12_csc_bicubic_cl, pixmill_cl_features_blt_nv12_csc_bicubic_cl_size));

}  // namespace

// The text pointer comes from c_str, so changing or reassigning kCopyBlt later would leave this
// and the other copy descriptors dangling or out of date.
OxaKernelDesc CopyBlt{L"CopyBlt", "CopyBlt", kCopyBlt.c_str(), kCopyBlt.size(), "-DFMT_8"};
// Same entry point and text as CopyBlt; only the format macro differs. The first name is what
// tells the two descriptors apart.
OxaKernelDesc CopyBltEx{L"CopyBltEx", "CopyBlt", kCopyBlt.c_str(), kCopyBlt.size(), "-DFMT_8_8"};
OxaKernelDesc NV12AdjustColorsFast{L"NV12AdjustColorsFast", "NV12AdjustColorsFast", kAdjustColorsFast.c_str(),
                                   kAdjustColorsFast.size(), ""};
OxaKernelDesc NV12AdjustColors{L"NV12AdjustColors", "NV12AdjustColors", kAdjustColors.c_str(), kAdjustColors.size(),
                               ""};
// Kernel names are case sensitive in OpenCL, so the lower-case entry point must be spelled exactly
// as in the source, whatever the descriptor is called.
OxaKernelDesc NV12Bicubic{L"NV12Bicubic", "nv12Bicubic", kBicubic.c_str(), kBicubic.size(), ""};
OxaKernelDesc NV12BicubicWithChroma{L"NV12BicubicWithChroma", "nv12BicubicWithChroma", kBicubic.c_str(),
                                    kBicubic.size(), ""};
// The descriptors built on kCsc all pass this same macro, so they differ in entry point alone.
OxaKernelDesc NV12CSC{L"NV12CSC", "NV12CSC", kCsc.c_str(), kCsc.size(), "-DWRITE_TO_IMAGE"};
OxaKernelDesc NV12CSCBicubic{L"NV12CSCBicubic", "NV12CSCBicubic", kCscBicubic.c_str(), kCscBicubic.size(),
                             "-DWRITE_TO_IMAGE"};
OxaKernelDesc CopyBltTable{L"CopyBltTable", "CopyBltTable", kCopyBlt.c_str(), kCopyBlt.size(), "-DFMT_8"};
OxaKernelDesc CopyBltExTable{L"CopyBltExTable", "CopyBltTable", kCopyBlt.c_str(), kCopyBlt.size(), "-DFMT_8_8"};
// Shares text and options with CopyBltEx and CopyBltExTable, and selects another function in that
// program.
OxaKernelDesc CopyBltExTableRun{L"CopyBltExTableRun", "CopyBltTableRun", kCopyBlt.c_str(), kCopyBlt.size(),
                                "-DFMT_8_8"};
OxaKernelDesc NV12CSCTable{L"NV12CSCTable", "NV12CSCTable", kCsc.c_str(), kCsc.size(), "-DWRITE_TO_IMAGE"};
OxaKernelDesc NV12CSCTableNoGamma{L"NV12CSCTableNoGamma", "NV12CSCTableNoGamma", kCsc.c_str(), kCsc.size(),
                                  "-DWRITE_TO_IMAGE"};
OxaKernelDesc NV12CSCTableLumaRun{L"NV12CSCTableLumaRun", "NV12CSCTableLumaRun", kCsc.c_str(), kCsc.size(),
                                  "-DWRITE_TO_IMAGE"};
// Taken from the kBicubic text with the same empty options as NV12Bicubic, although
// NV12CSCBicubic, the other table scaler, has a text of its own.
OxaKernelDesc BltScaleWeights{L"BltScaleWeights", "bltScaleWeights", kBicubic.c_str(), kBicubic.size(), ""};
OxaKernelDesc NV12CSCBicubicNoGamma{L"NV12CSCBicubicNoGamma", "NV12CSCBicubicNoGamma", kCscBicubic.c_str(),
                                    kCscBicubic.size(), "-DWRITE_TO_IMAGE"};
// The general, gamma 1 and rotated forms all use kCscBicubic with equal options, so an edit to
// that fragment reaches all three.
OxaKernelDesc NV12CSCBicubicRotated{L"NV12CSCBicubicRotated", "NV12CSCBicubicRotated", kCscBicubic.c_str(),
                                    kCscBicubic.size(), "-DWRITE_TO_IMAGE"};

}  // namespace kernels
}  // namespace oxa
