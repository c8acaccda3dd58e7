#include "features/motionestimation/me_kernels.h"

#include <string>

extern const char pixmill_cl_features_motionestimation_me_search_math_cl_h[];
extern const unsigned long pixmill_cl_features_motionestimation_me_search_math_cl_h_size;
extern const char pixmill_cl_features_motionestimation_me_search_cl[];
extern const unsigned long pixmill_cl_features_motionestimation_me_search_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The arithmetic shared with the CPU search, then the kernel.
const std::string kSearchProgram =
    std::string(pixmill_cl_features_motionestimation_me_search_math_cl_h,
                pixmill_cl_features_motionestimation_me_search_math_cl_h_size)
        .append(pixmill_cl_features_motionestimation_me_search_cl, pixmill_cl_features_motionestimation_me_search_cl_size);

}  // namespace

OxaKernelDesc FullSearch16x16AdvWithHistory{L"FullSearch16x16AdvWithHistory", "FullSearch16x16AdvWithHistory",
                                            kSearchProgram.c_str(), kSearchProgram.size(), ""};

}  // namespace kernels
}  // namespace oxa
