/*
 * Registers a kernel on first request and caches the result in its descriptor; a failed
 * registration caches 0, which is not retried.
 */
#include "oxa/kernel_table.h"

#include "oxa/kernel_registry.h"

namespace oxa {

oxa_uint64 OxaKernelIdOf(OxaKernelDesc& desc) {
    if (desc.id == kKernelIdUnregistered)
        desc.id = RegisterKernel(desc.idName, desc.entryName, desc.programSize,
                                 reinterpret_cast<const oxa_uint8*>(desc.program), desc.options);
    return desc.id;
}

}  // namespace oxa
