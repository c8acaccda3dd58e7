#include "features/deinterlace/deinterlace_kernels.h"

#include <string>

extern const char pixmill_cl_features_deinterlace_subfields_splitter_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_subfields_splitter_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_bob_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_bob_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_weave_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_weave_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_motion_adaptive_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_motion_adaptive_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl_size;
extern const char pixmill_cl_features_deinterlace_cadence_stats_cl_h[];
extern const unsigned long pixmill_cl_features_deinterlace_cadence_stats_cl_h_size;
extern const char pixmill_cl_features_deinterlace_cadence_detect_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_cadence_detect_cl_size;
extern const char pixmill_cl_features_deinterlace_cadence_reconstruct_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_cadence_reconstruct_cl_size;
extern const char pixmill_cl_features_deinterlace_directional_math_cl_h[];
extern const unsigned long pixmill_cl_features_deinterlace_directional_math_cl_h_size;
extern const char pixmill_cl_features_deinterlace_deinterlace_directional_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_deinterlace_directional_cl_size;

namespace oxa {
namespace kernels {
namespace {

// The motion-adaptive helpers followed by one program's source.
std::string WithMotionAdaptiveHelpers(const char* source, unsigned long size) {
    std::string program(pixmill_cl_features_deinterlace_deinterlace_motion_adaptive_cl,
                        pixmill_cl_features_deinterlace_deinterlace_motion_adaptive_cl_size);
    program.append(source, size);
    return program;
}

// Defined before the descriptors that point into them.
const std::string kMA2Chroma = WithMotionAdaptiveHelpers(pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl,
                                                         pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl_size);
const std::string kMA2Luma = WithMotionAdaptiveHelpers(pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl,
                                                       pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl_size);
const std::string kCAF7Luma = WithMotionAdaptiveHelpers(pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl,
                                                        pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl_size);
// The per-pixel measure shared with the CPU unit, then the kernel.
const std::string kCadenceDetect =
    std::string(pixmill_cl_features_deinterlace_cadence_stats_cl_h,
                pixmill_cl_features_deinterlace_cadence_stats_cl_h_size)
        .append(pixmill_cl_features_deinterlace_cadence_detect_cl,
                pixmill_cl_features_deinterlace_cadence_detect_cl_size);

// The directional arithmetic shared with the CPU units, then its kernels.
const std::string kDirectional =
    std::string(pixmill_cl_features_deinterlace_directional_math_cl_h,
                pixmill_cl_features_deinterlace_directional_math_cl_h_size)
        .append(pixmill_cl_features_deinterlace_deinterlace_directional_cl,
                pixmill_cl_features_deinterlace_deinterlace_directional_cl_size);

}  // namespace

OxaKernelDesc SubfieldsSplitter{L"SubfieldsSplitter", "SubfieldsSplitter",
                                pixmill_cl_features_deinterlace_subfields_splitter_cl,
                                pixmill_cl_features_deinterlace_subfields_splitter_cl_size, ""};
OxaKernelDesc DeinterlaceBOB{L"DeinterlaceBOB", "DeinterlaceBOB", pixmill_cl_features_deinterlace_deinterlace_bob_cl,
                             pixmill_cl_features_deinterlace_deinterlace_bob_cl_size, ""};
OxaKernelDesc DeinterlaceCAF7LumaProcessing{L"DeinterlaceCAF7LumaProcessing", "DeinterlaceCAF7LumaProcessing",
                                             kCAF7Luma.c_str(), kCAF7Luma.size(), " -DWRITE_TO=2"};
OxaKernelDesc PullDownDetect{L"PullDownDetect", "PullDownDetect", kDirectional.c_str(), kDirectional.size(), ""};
OxaKernelDesc SpatialProcessingHD0{L"SpatialProcessingHD0", "SpatialProcessing", kDirectional.c_str(),
                                   kDirectional.size(), "-D HD=0"};
OxaKernelDesc SpatialProcessingHD1{L"SpatialProcessingHD1", "SpatialProcessing", kDirectional.c_str(),
                                   kDirectional.size(), "-D HD=1"};
OxaKernelDesc TemporalChromaProcessing{L"TemporalChromaProcessing", "TemporalChromaProcessing",
                                       kDirectional.c_str(), kDirectional.size(), ""};
OxaKernelDesc TemporalProcessingHD0{L"TemporalProcessingHD0", "TemporalProcessing", kDirectional.c_str(),
                                    kDirectional.size(), "-D HD=0"};
OxaKernelDesc TemporalProcessingHD1{L"TemporalProcessingHD1", "TemporalProcessing", kDirectional.c_str(),
                                    kDirectional.size(), "-D HD=1"};
OxaKernelDesc DeinterlaceWeave{L"DeinterlaceWeave", "DeinterlaceWeave",
                               pixmill_cl_features_deinterlace_deinterlace_weave_cl,
                               pixmill_cl_features_deinterlace_deinterlace_weave_cl_size, ""};
OxaKernelDesc DeinterlaceMA2ChromaProcessing{L"DeinterlaceMA2ChromaProcessing", "DeinterlaceMA2ChromaProcessing",
                                             kMA2Chroma.c_str(), kMA2Chroma.size(), "-DWRITE_TO=2"};
OxaKernelDesc DeinterlaceMA2LumaProcessing{L"DeinterlaceMA2LumaProcessing", "DeinterlaceMA2LumaProcessing",
                                           kMA2Luma.c_str(), kMA2Luma.size(), "-DWRITE_TO=2"};
OxaKernelDesc CalcDiffAndWave{L"CalcDiffAndWave", "CalcDiffAndWave", kCadenceDetect.c_str(), kCadenceDetect.size(),
                              ""};
OxaKernelDesc ReconstructWeave{L"ReconstructWeave", "ReconstructWeave",
                               pixmill_cl_features_deinterlace_cadence_reconstruct_cl,
                               pixmill_cl_features_deinterlace_cadence_reconstruct_cl_size, ""};

}  // namespace kernels
}  // namespace oxa
