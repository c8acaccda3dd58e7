#include "features/deinterlace/deinterlace_kernels.h"

extern const char pixmill_cl_features_deinterlace_subfields_splitter_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_subfields_splitter_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_bob_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_bob_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_weave_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_weave_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl_size;

namespace oxa {
namespace kernels {

OxaKernelDesc SubfieldsSplitter{L"SubfieldsSplitter", "SubfieldsSplitter",
                                pixmill_cl_features_deinterlace_subfields_splitter_cl,
                                pixmill_cl_features_deinterlace_subfields_splitter_cl_size, ""};
OxaKernelDesc DeinterlaceBOB{L"DeinterlaceBOB", "DeinterlaceBOB", pixmill_cl_features_deinterlace_deinterlace_bob_cl,
                             pixmill_cl_features_deinterlace_deinterlace_bob_cl_size, ""};
OxaKernelDesc DeinterlaceCAF7LumaProcessing{L"DeinterlaceCAF7LumaProcessing", "DeinterlaceCAF7LumaProcessing",
                                             pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl,
                                             pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl_size,
                                             " -DWRITE_TO=2"};
OxaKernelDesc DeinterlaceWeave{L"DeinterlaceWeave", "DeinterlaceWeave",
                               pixmill_cl_features_deinterlace_deinterlace_weave_cl,
                               pixmill_cl_features_deinterlace_deinterlace_weave_cl_size, ""};
OxaKernelDesc DeinterlaceMA2ChromaProcessing{L"DeinterlaceMA2ChromaProcessing", "DeinterlaceMA2ChromaProcessing",
                                             pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl,
                                             pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl_size,
                                             "-DWRITE_TO=2"};
OxaKernelDesc DeinterlaceMA2LumaProcessing{L"DeinterlaceMA2LumaProcessing", "DeinterlaceMA2LumaProcessing",
                                           pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl,
                                           pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl_size,
                                           "-DWRITE_TO=2"};

}  // namespace kernels
}  // namespace oxa
