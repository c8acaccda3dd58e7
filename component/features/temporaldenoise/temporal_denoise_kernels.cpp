/*
 * Builds the source text of the two temporal denoise programs during static initialisation and
 * publishes one kernel descriptor for each. Both programs get the same helper text in front, so
 * each string is complete by itself. The descriptors are given raw pointers into these strings,
 * which must therefore outlive them and stay unmodified.
 */
#include "features/temporaldenoise/temporal_denoise_kernels.h"

#include <string>

extern const char pixmill_cl_features_temporaldenoise_temporal_denoise_common_cl[];
extern const unsigned long pixmill_cl_features_temporaldenoise_temporal_denoise_common_cl_size;
extern const char pixmill_cl_features_temporaldenoise_vqfmatnr_cl[];
extern const unsigned long pixmill_cl_features_temporaldenoise_vqfmatnr_cl_size;
extern const char pixmill_cl_features_temporaldenoise_basic_vq_denoise_cl[];
extern const unsigned long pixmill_cl_features_temporaldenoise_basic_vq_denoise_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The shared helpers followed by one program's source.
std::string WithHelpers(const char* source, unsigned long size) {
    // The length is passed explicitly, so the text needs no terminating zero.
    std::string program(pixmill_cl_features_temporaldenoise_temporal_denoise_common_cl,
                        pixmill_cl_features_temporaldenoise_temporal_denoise_common_cl_size);
    program.append(source, size);
    return program;
}

// Defined before the descriptors that point into them.
const std::string kField =
    WithHelpers(pixmill_cl_features_temporaldenoise_vqfmatnr_cl, pixmill_cl_features_temporaldenoise_vqfmatnr_cl_size);
const std::string kFrame = WithHelpers(pixmill_cl_features_temporaldenoise_basic_vq_denoise_cl,
                                       pixmill_cl_features_temporaldenoise_basic_vq_denoise_cl_size);

}  // namespace

// Dynamic initialisation within one source file runs top to bottom, so the strings are ready here.
// Static initialisers in other files have no such guarantee.
OxaKernelDesc VQFMATNR{L"VQFMATNR", "VQFMATNR", kField.c_str(), kField.size(), ""};
OxaKernelDesc BasicVQDenoise{L"BasicVQDenoise", "BasicVQDenoise", kFrame.c_str(), kFrame.size(), ""};

}  // namespace kernels
}  // namespace oxa
