#include "features/deinterlace/deinterlace_kernels.h"

extern const char pixmill_cl_features_deinterlace_subfields_splitter_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_subfields_splitter_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_bob_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_bob_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_weave_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_weave_cl_size;

namespace oxa {
namespace kernels {

OxaKernelDesc SubfieldsSplitter{L"SubfieldsSplitter", "SubfieldsSplitter",
                                pixmill_cl_features_deinterlace_subfields_splitter_cl,
                                pixmill_cl_features_deinterlace_subfields_splitter_cl_size, ""};
OxaKernelDesc DeinterlaceBOB{L"DeinterlaceBOB", "DeinterlaceBOB", pixmill_cl_features_deinterlace_deinterlace_bob_cl,
                             pixmill_cl_features_deinterlace_deinterlace_bob_cl_size, ""};
OxaKernelDesc DeinterlaceWeave{L"DeinterlaceWeave", "DeinterlaceWeave",
                               pixmill_cl_features_deinterlace_deinterlace_weave_cl,
                               pixmill_cl_features_deinterlace_deinterlace_weave_cl_size, ""};

}  // namespace kernels
}  // namespace oxa
