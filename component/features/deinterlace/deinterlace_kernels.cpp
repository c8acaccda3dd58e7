/*
 * Fills the descriptors of the deinterlacing kernels from OpenCL source text embedded in the
 * program. Texts that need shared helpers are joined into strings while statics are initialised;
 * the others are used as they are. The descriptors are given bare pointers into those strings, so
 * the strings are defined first, are const and live as long as the program's other statics. Where
 * two descriptors use the same text, they name either two kernels of it or one kernel built with
 * two different defines.
 */
#include "features/deinterlace/deinterlace_kernels.h"

#include <string>

// Each embedded text comes as an array and a separate length, because an array declared without a
// bound has no sizeof here. The declarations stand outside the namespaces and must match the
// definitions in name and type; extern matters because a const object at namespace scope is
// otherwise private to its file.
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
extern const char pixmill_cl_features_deinterlace_directional_chroma_span_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_directional_chroma_span_cl_size;
extern const char pixmill_cl_features_deinterlace_directional_fields_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_directional_fields_cl_size;
extern const char pixmill_cl_features_deinterlace_directional_spatial_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_directional_spatial_cl_size;
extern const char pixmill_cl_features_deinterlace_directional_temporal_cl[];
extern const unsigned long pixmill_cl_features_deinterlace_directional_temporal_cl_size;

namespace oxa {
namespace kernels {
namespace {

// Helpers compiled in front of one program's source: the program's text.
std::string Program(const char* helpers, unsigned long helpersSize, const char* source, unsigned long size) {
    // Both lengths are passed on, so neither text needs a terminating zero. Nothing is put between
    // the two: 300 bytes of helpers and 700 of source give 1000, and the first source line
    // continues the last helper line unless the helpers end in a newline.
    return std::string(helpers, helpersSize).append(source, size);
}

std::string WithMotionAdaptiveHelpers(const char* source, unsigned long size) {
    return Program(pixmill_cl_features_deinterlace_deinterlace_motion_adaptive_cl,
                   pixmill_cl_features_deinterlace_deinterlace_motion_adaptive_cl_size, source, size);
}

// The directional arithmetic shared with the CPU units, then some of its
// kernels: one program for the angle search, one for the temporal pass and
// one for the two small kernels, so that none builds another's code.
std::string WithDirectionalMath(const char* source, unsigned long size) {
    return Program(pixmill_cl_features_deinterlace_directional_math_cl_h,
                   pixmill_cl_features_deinterlace_directional_math_cl_h_size, source, size);
}

// The same with the chroma span, which the chroma and temporal kernels share.
std::string WithDirectionalChroma(const char* source, unsigned long size) {
    // The order is the directional arithmetic, then the chroma span, then source, so that each
    // text can use what stands before it. The append works on the temporary from
    // WithDirectionalMath, and the return copies the result out before that temporary is
    // destroyed.
    return WithDirectionalMath(pixmill_cl_features_deinterlace_directional_chroma_span_cl,
                               pixmill_cl_features_deinterlace_directional_chroma_span_cl_size)
        .append(source, size);
}

// Defined before the descriptors that point into them.
const std::string kMA2Chroma = WithMotionAdaptiveHelpers(pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl,
                                                         pixmill_cl_features_deinterlace_deinterlace_ma2_chroma_cl_size);
// Luma and chroma are separate programs, each with its own copy of the motion adaptive helpers, so
// a change to the helpers reaches both, and kCAF7Luma as well.
const std::string kMA2Luma = WithMotionAdaptiveHelpers(pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl,
                                                       pixmill_cl_features_deinterlace_deinterlace_ma2_luma_cl_size);
const std::string kCAF7Luma = WithMotionAdaptiveHelpers(pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl,
                                                        pixmill_cl_features_deinterlace_deinterlace_caf7_luma_cl_size);
// The per-pixel measure shared with the CPU unit, then the kernel.
const std::string kCadenceDetect = Program(
    pixmill_cl_features_deinterlace_cadence_stats_cl_h, pixmill_cl_features_deinterlace_cadence_stats_cl_h_size,
    pixmill_cl_features_deinterlace_cadence_detect_cl, pixmill_cl_features_deinterlace_cadence_detect_cl_size);
// One text for two kernels: the descriptors of PullDownDetect and TemporalChromaProcessing both
// point into this string.
const std::string kDirectionalFields = WithDirectionalChroma(pixmill_cl_features_deinterlace_directional_fields_cl,
                                                             pixmill_cl_features_deinterlace_directional_fields_cl_size);
const std::string kDirectionalSpatial = WithDirectionalMath(
    pixmill_cl_features_deinterlace_directional_spatial_cl, pixmill_cl_features_deinterlace_directional_spatial_cl_size);
const std::string kDirectionalTemporal =
    WithDirectionalChroma(pixmill_cl_features_deinterlace_directional_temporal_cl,
                          pixmill_cl_features_deinterlace_directional_temporal_cl_size);

}  // namespace

// Points at the embedded text itself, as the Bob and weave descriptors do, so no string has to be
// built first.
OxaKernelDesc SubfieldsSplitter{L"SubfieldsSplitter", "SubfieldsSplitter",
                                pixmill_cl_features_deinterlace_subfields_splitter_cl,
                                pixmill_cl_features_deinterlace_subfields_splitter_cl_size, ""};
OxaKernelDesc DeinterlaceBOB{L"DeinterlaceBOB", "DeinterlaceBOB", pixmill_cl_features_deinterlace_deinterlace_bob_cl,
                             pixmill_cl_features_deinterlace_deinterlace_bob_cl_size, ""};
// c_str() and size() are read while statics are initialised. Within one file that runs in order of
// definition, so kCAF7Luma is ready here; placed above it, this line would read a string not yet
// constructed. Initialisers in other files have no such order and can't rely on this descriptor
// being filled.
OxaKernelDesc DeinterlaceCAF7LumaProcessing{L"DeinterlaceCAF7LumaProcessing", "DeinterlaceCAF7LumaProcessing",
                                             kCAF7Luma.c_str(), kCAF7Luma.size(), " -DWRITE_TO=2"};
OxaKernelDesc PullDownDetect{L"PullDownDetect", "PullDownDetect", kDirectionalFields.c_str(),
                             kDirectionalFields.size(), ""};
// The first name tells the two builds apart, while the second, SpatialProcessing, is the same in
// both. They share the text too, so the define HD, 0 here and 1 below, is what makes the programs
// differ.
OxaKernelDesc SpatialProcessingHD0{L"SpatialProcessingHD0", "SpatialProcessing", kDirectionalSpatial.c_str(),
                                   kDirectionalSpatial.size(), "-D HD=0"};
OxaKernelDesc SpatialProcessingHD1{L"SpatialProcessingHD1", "SpatialProcessing", kDirectionalSpatial.c_str(),
                                   kDirectionalSpatial.size(), "-D HD=1"};
OxaKernelDesc TemporalChromaProcessing{L"TemporalChromaProcessing", "TemporalChromaProcessing",
                                       kDirectionalFields.c_str(), kDirectionalFields.size(), ""};
OxaKernelDesc TemporalProcessingHD0{L"TemporalProcessingHD0", "TemporalProcessing", kDirectionalTemporal.c_str(),
                                    kDirectionalTemporal.size(), "-D HD=0"};
OxaKernelDesc TemporalProcessingHD1{L"TemporalProcessingHD1", "TemporalProcessing", kDirectionalTemporal.c_str(),
                                    kDirectionalTemporal.size(), "-D HD=1"};
OxaKernelDesc DeinterlaceWeave{L"DeinterlaceWeave", "DeinterlaceWeave",
                               pixmill_cl_features_deinterlace_deinterlace_weave_cl,
                               pixmill_cl_features_deinterlace_deinterlace_weave_cl_size, ""};
// The three programs with the motion adaptive helpers, CAF7 luma and both MA2 ones, are built with
// WRITE_TO=2; the other descriptors don't set it.
OxaKernelDesc DeinterlaceMA2ChromaProcessing{L"DeinterlaceMA2ChromaProcessing", "DeinterlaceMA2ChromaProcessing",
                                             kMA2Chroma.c_str(), kMA2Chroma.size(), "-DWRITE_TO=2"};
OxaKernelDesc DeinterlaceMA2LumaProcessing{L"DeinterlaceMA2LumaProcessing", "DeinterlaceMA2LumaProcessing",
                                           kMA2Luma.c_str(), kMA2Luma.size(), "-DWRITE_TO=2"};
OxaKernelDesc CalcDiffAndWave{L"CalcDiffAndWave", "CalcDiffAndWave", kCadenceDetect.c_str(), kCadenceDetect.size(),
                              ""};
// Unlike the detection kernel, reconstruction is built without the shared per-pixel measure in
// front.
OxaKernelDesc ReconstructWeave{L"ReconstructWeave", "ReconstructWeave",
                               pixmill_cl_features_deinterlace_cadence_reconstruct_cl,
                               pixmill_cl_features_deinterlace_cadence_reconstruct_cl_size, ""};

}  // namespace kernels
}  // namespace oxa
