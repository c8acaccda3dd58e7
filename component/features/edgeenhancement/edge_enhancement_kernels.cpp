/*
 * Fills the kernel's descriptor with its names, program text and text size; the last two are
 * external symbols that the linker must resolve.
 */
#include "features/edgeenhancement/edge_enhancement_kernels.h"

extern const char pixmill_cl_features_edgeenhancement_edge_enhancement_cl[];
extern const unsigned long pixmill_cl_features_edgeenhancement_edge_enhancement_cl_size;

namespace oxa {
namespace kernels {

OxaKernelDesc EdgeEnhancement{L"EdgeEnhancement", "EdgeEnhancement", pixmill_cl_features_edgeenhancement_edge_enhancement_cl,
                              pixmill_cl_features_edgeenhancement_edge_enhancement_cl_size, ""};

}  // namespace kernels
}  // namespace oxa
