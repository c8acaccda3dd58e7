/*
 * Joins embedded OpenCL source texts into two program strings and fills the kernel descriptors
 * that point into them. The shared arithmetic leads both programs, so the kernel code after it can
 * call those functions. Four descriptors use the classification program and two the removal
 * program, and the entry name picks the kernel. Initialization runs top to bottom here, so the
 * strings must stay defined above the descriptors. Another file's static initializer must not read
 * a descriptor, because the order between files is unspecified.
 */
#include "features/mosquitonoise/mosquito_noise_kernels.h"

#include <string>

extern const char pixmill_cl_features_mosquitonoise_mosquito_noise_math_cl_h[];
extern const unsigned long pixmill_cl_features_mosquitonoise_mosquito_noise_math_cl_h_size;
extern const char pixmill_cl_features_mosquitonoise_mosquito_noise_classify_cl[];
extern const unsigned long pixmill_cl_features_mosquitonoise_mosquito_noise_classify_cl_size;
extern const char pixmill_cl_features_mosquitonoise_mosquito_noise_sector_cl[];
extern const unsigned long pixmill_cl_features_mosquitonoise_mosquito_noise_sector_cl_size;
extern const char pixmill_cl_features_mosquitonoise_mosquito_noise_maximum_cl[];
extern const unsigned long pixmill_cl_features_mosquitonoise_mosquito_noise_maximum_cl_size;
extern const char pixmill_cl_features_mosquitonoise_mosquito_noise_remove_cl[];
extern const unsigned long pixmill_cl_features_mosquitonoise_mosquito_noise_remove_cl_size;

namespace oxa {
namespace kernels {
namespace {

const char kRemoveOptions[] = "-D USE_BUFFER_AS_INPUT=0";

// The byte count sets the length, so the embedded text needs no terminating zero.
const std::string kMath(pixmill_cl_features_mosquitonoise_mosquito_noise_math_cl_h,
                        pixmill_cl_features_mosquitonoise_mosquito_noise_math_cl_h_size);

// The arithmetic shared with the CPU units, then the kernels.
const std::string kClassifyProgram =
    std::string(kMath)
        .append(pixmill_cl_features_mosquitonoise_mosquito_noise_classify_cl,
                pixmill_cl_features_mosquitonoise_mosquito_noise_classify_cl_size)
        .append(pixmill_cl_features_mosquitonoise_mosquito_noise_sector_cl,
                pixmill_cl_features_mosquitonoise_mosquito_noise_sector_cl_size)
        .append(pixmill_cl_features_mosquitonoise_mosquito_noise_maximum_cl,
                pixmill_cl_features_mosquitonoise_mosquito_noise_maximum_cl_size);
// Append extends a copy, since kMath is const and also starts the classification program.
const std::string kRemoveProgram = std::string(kMath).append(
    pixmill_cl_features_mosquitonoise_mosquito_noise_remove_cl, pixmill_cl_features_mosquitonoise_mosquito_noise_remove_cl_size);

}  // namespace

// The source is passed as a raw pointer into the string, which must therefore stay unchanged for
// as long as the descriptor is used.
OxaKernelDesc MNR_PixelClassify{L"MNR_PixelClassify", "MNPixelClassify", kClassifyProgram.c_str(),
                                kClassifyProgram.size(), ""};
OxaKernelDesc MNR_BlockClassify{L"MNR_BlockClassify", "MNBlockClassify", kClassifyProgram.c_str(),
                                kClassifyProgram.size(), ""};
OxaKernelDesc MNR_Maximum{L"MNR_Maximum", "MNMaximum", kClassifyProgram.c_str(), kClassifyProgram.size(), ""};
OxaKernelDesc MNR_SectorClassify{L"MNR_SectorClassify", "MNSectorClassify", kClassifyProgram.c_str(),
                                 kClassifyProgram.size(), ""};
OxaKernelDesc MNR_Remove{L"MNR_Remove", "MNBilateralRemove", kRemoveProgram.c_str(), kRemoveProgram.size(),
                         kRemoveOptions};
OxaKernelDesc MNR_SeparateFilter{L"MNR_SeparateFilter", "MNSeparateRemove", kRemoveProgram.c_str(),
                                 kRemoveProgram.size(), kRemoveOptions};

}  // namespace kernels
}  // namespace oxa
