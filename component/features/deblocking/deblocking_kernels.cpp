/*
 * Assembles the OpenCL source text of the deblocking kernels from embedded files and publishes one
 * descriptor per kernel. Two programs are built, one for detection and one for the remaining three
 * kernels, each with the same helper text in front. The strings are built during static
 * initialisation, so the descriptors must not be used by other static initialisers.
 */
#include "features/deblocking/deblocking_kernels.h"

#include <string>

extern const char pixmill_cl_features_deblocking_deblocking_math_cl_h[];
extern const unsigned long pixmill_cl_features_deblocking_deblocking_math_cl_h_size;
extern const char pixmill_cl_features_deblocking_deblocking_common_cl[];
extern const unsigned long pixmill_cl_features_deblocking_deblocking_common_cl_size;
extern const char pixmill_cl_features_deblocking_deblocking_detect_cl[];
extern const unsigned long pixmill_cl_features_deblocking_deblocking_detect_cl_size;
extern const char pixmill_cl_features_deblocking_deblocking_cl[];
extern const unsigned long pixmill_cl_features_deblocking_deblocking_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The arithmetic shared with the CPU units and the programs' helpers, then one program's kernels.
std::string WithHelpers(const char* source, unsigned long size) {
    // The order matters because OpenCL C needs declarations before use: the arithmetic comes
    // first, then the helpers, then the kernels. Lengths are passed explicitly, so the embedded
    // arrays need no terminating zero.
    return std::string(pixmill_cl_features_deblocking_deblocking_math_cl_h,
                       pixmill_cl_features_deblocking_deblocking_math_cl_h_size)
        .append(pixmill_cl_features_deblocking_deblocking_common_cl,
                pixmill_cl_features_deblocking_deblocking_common_cl_size)
        .append(source, size);
}

// Defined before the descriptors that point into them.
const std::string kDetect =
    WithHelpers(pixmill_cl_features_deblocking_deblocking_detect_cl, pixmill_cl_features_deblocking_deblocking_detect_cl_size);
const std::string kProgram =
    WithHelpers(pixmill_cl_features_deblocking_deblocking_cl, pixmill_cl_features_deblocking_deblocking_cl_size);

}  // namespace

// The descriptor keeps a raw pointer from c_str(), which stays valid because the string is const
// and lives as long as the program.
OxaKernelDesc DetectBlocks{L"DetectBlocks", "DetectBlocks", kDetect.c_str(), kDetect.size(), ""};
// This and the next two descriptors share one source text and differ only in the kernel name.
OxaKernelDesc DetectBlocksPass2{L"DetectBlocksPass2", "DetectBlocksPass2", kProgram.c_str(), kProgram.size(), ""};
OxaKernelDesc VerticalRemoval{L"VerticalRemoval", "VerticalRemoval", kProgram.c_str(), kProgram.size(), ""};
OxaKernelDesc HorisontalRemoval{L"HorisontalRemoval", "HorisontalRemoval", kProgram.c_str(), kProgram.size(), ""};

}  // namespace kernels
}  // namespace oxa
