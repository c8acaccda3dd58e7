#include "oxa/kernel_table.h"

#include "features/blt/blt_kernels.h"
#include "oxa/kernel_registry.h"

namespace oxa {

namespace {

OxaKernelDesc* const kTable[] = {
    &kernels::CopyBlt,
    &kernels::CopyBltEx,
    &kernels::NV12AdjustColorsFast,
    &kernels::NV12AdjustColors,
    &kernels::NV12Bicubic,
    &kernels::NV12CSC,
    &kernels::NV12CSCBicubic,
};

}  // namespace

oxa_uint64 OxaKernelIdOf(OxaKernelDesc& desc) {
    if (desc.id == kKernelIdUnregistered)
        desc.id = RegisterKernel(desc.idName, desc.entryName, desc.programSize,
                                 reinterpret_cast<const oxa_uint8*>(desc.program), desc.options);
    return desc.id;
}

OxaKernelTable GetKernelTable() { return OxaKernelTable{kTable, sizeof(kTable) / sizeof(kTable[0])}; }

}  // namespace oxa
