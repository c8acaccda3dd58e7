// The kernels that device Init registers and builds, in their build order.
#pragma once

#include "oxa/types.h"

namespace oxa {

constexpr oxa_uint64 kKernelIdUnregistered = ~oxa_uint64{0};

// A kernel's description and its id variable (all ones until registered).
struct OxaKernelDesc {
    const wchar_t* idName;
    const char* entryName;
    const char* program;  // OpenCL C source
    qor_size programSize;
    const char* options;
    oxa_uint64 id = kKernelIdUnregistered;
};

struct OxaKernelTable {
    OxaKernelDesc* const* rows;
    qor_size count;
};

// One descriptor per kernel of the table, defined with each feature.
namespace kernels {}

// Registers the kernel on first use; later calls read its id variable.
oxa_uint64 OxaKernelIdOf(OxaKernelDesc& desc);

// The kernels of the component's features, in build order; the features
// assemble it (features/kernel_table.cpp), as they register themselves.
OxaKernelTable GetKernelTable();

}  // namespace oxa

// The Oxa kernel id of a kernel of the table, e.g. OXA_KERNEL_ID(CopyBlt).
#define OXA_KERNEL_ID(X) ::oxa::OxaKernelIdOf(::oxa::kernels::X)
