#include "features/mosquitonoise/mosquito_noise_kernels.h"

#include <string>

extern const char pixmill_cl_features_mosquitonoise_mosquito_noise_math_cl_h[];
extern const unsigned long pixmill_cl_features_mosquitonoise_mosquito_noise_math_cl_h_size;
extern const char pixmill_cl_features_mosquitonoise_mosquito_noise_classify_cl[];
extern const unsigned long pixmill_cl_features_mosquitonoise_mosquito_noise_classify_cl_size;
extern const char pixmill_cl_features_mosquitonoise_mosquito_noise_sector_cl[];
extern const unsigned long pixmill_cl_features_mosquitonoise_mosquito_noise_sector_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The arithmetic shared with the CPU units, then the kernels.
const std::string kClassifyProgram =
    std::string(pixmill_cl_features_mosquitonoise_mosquito_noise_math_cl_h,
                pixmill_cl_features_mosquitonoise_mosquito_noise_math_cl_h_size)
        .append(pixmill_cl_features_mosquitonoise_mosquito_noise_classify_cl,
                pixmill_cl_features_mosquitonoise_mosquito_noise_classify_cl_size)
        .append(pixmill_cl_features_mosquitonoise_mosquito_noise_sector_cl,
                pixmill_cl_features_mosquitonoise_mosquito_noise_sector_cl_size);

}  // namespace

OxaKernelDesc MNR_PixelClassify{L"MNR_PixelClassify", "MNPixelClassify", kClassifyProgram.c_str(),
                                kClassifyProgram.size(), ""};
OxaKernelDesc MNR_BlockClassify{L"MNR_BlockClassify", "MNBlockClassify", kClassifyProgram.c_str(),
                                kClassifyProgram.size(), ""};
OxaKernelDesc MNR_SectorClassify{L"MNR_SectorClassify", "MNSectorClassify", kClassifyProgram.c_str(),
                                 kClassifyProgram.size(), ""};

}  // namespace kernels
}  // namespace oxa
