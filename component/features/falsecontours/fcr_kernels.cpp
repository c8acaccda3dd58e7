/*
 * Joins OpenCL source texts held in character arrays into complete programs and publishes four
 * kernel descriptors over them. Each descriptor pairs a lookup name and a kernel function name
 * with a pointer to its program text and the text's length. The strings are defined above the
 * descriptors because initialisation within one source file runs in order of definition, and the
 * descriptors take c_str() and size() from strings that must already be built.
 */
#include "features/falsecontours/fcr_kernels.h"

#include <string>

// The arrays are declared without a bound, so sizeof cannot give their length here; each comes
// with a size variable that the string constructors and append calls use.
extern const char pixmill_cl_features_dynamiccontrast_dc_histogram_cl[];
extern const unsigned long pixmill_cl_features_dynamiccontrast_dc_histogram_cl_size;
extern const char pixmill_cl_features_falsecontours_fcr_analyze_cl[];
extern const unsigned long pixmill_cl_features_falsecontours_fcr_analyze_cl_size;
extern const char pixmill_cl_features_falsecontours_fcr_math_cl_h[];
extern const unsigned long pixmill_cl_features_falsecontours_fcr_math_cl_h_size;
extern const char pixmill_cl_features_falsecontours_fcr_smooth_cl_h[];
extern const unsigned long pixmill_cl_features_falsecontours_fcr_smooth_cl_h_size;
extern const char pixmill_cl_features_falsecontours_fcr_remove_cl[];
extern const unsigned long pixmill_cl_features_falsecontours_fcr_remove_cl_size;
extern const char pixmill_cl_features_falsecontours_fcr_detect_cl[];
extern const unsigned long pixmill_cl_features_falsecontours_fcr_detect_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The arithmetic shared with the CPU units, then the detection kernels.
const std::string kDetectProgram =
    std::string(pixmill_cl_features_falsecontours_fcr_math_cl_h, pixmill_cl_features_falsecontours_fcr_math_cl_h_size)
        .append(pixmill_cl_features_falsecontours_fcr_detect_cl, pixmill_cl_features_falsecontours_fcr_detect_cl_size);

// The block smoothing shared with the CPU units, then one removal kernel (selected by its define).
std::string RemoveProgram(const char* selector) {
    // The define has to come first, since the preprocessor only honours it in text that follows.
    return std::string(selector)
        .append(pixmill_cl_features_falsecontours_fcr_smooth_cl_h, pixmill_cl_features_falsecontours_fcr_smooth_cl_h_size)
        .append(pixmill_cl_features_falsecontours_fcr_remove_cl, pixmill_cl_features_falsecontours_fcr_remove_cl_size);
}

// The dynamic-contrast histogram's functions, then the analysis kernel that counts with them.
const std::string kAnalyzeProgram =
    std::string(pixmill_cl_features_dynamiccontrast_dc_histogram_cl,
                pixmill_cl_features_dynamiccontrast_dc_histogram_cl_size)
        .append(pixmill_cl_features_falsecontours_fcr_analyze_cl, pixmill_cl_features_falsecontours_fcr_analyze_cl_size);

// The newline ends the directive; without it the first line of the shared smoothing source would
// become part of the macro.
const std::string kRemoveY = RemoveProgram("#define FCR_REMOVE_Y\n");
const std::string kRemoveUV = RemoveProgram("#define FCR_REMOVE_UV\n");

}  // namespace

// The descriptors keep bare pointers into the strings above, which stay valid because those
// strings are constant and live as long as the program.
OxaKernelDesc FCR_AnalyzeHistogram{L"FCR_AnalyzeHistogram", "FCAnalyzeHistogramYKernel", kAnalyzeProgram.c_str(),
                                   kAnalyzeProgram.size(), ""};
OxaKernelDesc FCR_Detect{L"FCR_Detect", "FCDetectKernel", kDetectProgram.c_str(), kDetectProgram.size(), ""};
OxaKernelDesc FCR_RemoveUV{L"FCR_RemoveUV", "FCRemoveUVKernel", kRemoveUV.c_str(), kRemoveUV.size(), ""};
OxaKernelDesc FCR_RemoveY{L"FCR_RemoveY", "FCRemoveYKernel", kRemoveY.c_str(), kRemoveY.size(), ""};

}  // namespace kernels
}  // namespace oxa
