#include "features/deblocking/deblocking_kernels.h"

#include <string>

extern const char pixmill_cl_features_deblocking_deblocking_math_cl_h[];
extern const unsigned long pixmill_cl_features_deblocking_deblocking_math_cl_h_size;
extern const char pixmill_cl_features_deblocking_deblocking_cl[];
extern const unsigned long pixmill_cl_features_deblocking_deblocking_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The arithmetic shared with the CPU units, then the kernels.
const std::string kProgram =
    std::string(pixmill_cl_features_deblocking_deblocking_math_cl_h,
                pixmill_cl_features_deblocking_deblocking_math_cl_h_size)
        .append(pixmill_cl_features_deblocking_deblocking_cl, pixmill_cl_features_deblocking_deblocking_cl_size);

}  // namespace

OxaKernelDesc DetectBlocks{L"DetectBlocks", "DetectBlocks", kProgram.c_str(), kProgram.size(), ""};
OxaKernelDesc DetectBlocksPass2{L"DetectBlocksPass2", "DetectBlocksPass2", kProgram.c_str(), kProgram.size(), ""};
OxaKernelDesc VerticalRemoval{L"VerticalRemoval", "VerticalRemoval", kProgram.c_str(), kProgram.size(), ""};
OxaKernelDesc HorisontalRemoval{L"HorisontalRemoval", "HorisontalRemoval", kProgram.c_str(), kProgram.size(), ""};

}  // namespace kernels
}  // namespace oxa
