/*
 * Forwards a kernel id to the device and traces the caller's place and call when the device
 * returns null, which is still passed on to the caller.
 */
#include "oxa/kernel_lookup.h"

#include "oxa/trace.h"

namespace oxa {

OxaKernel* OxaGetKernelOrTrace(OxaDevice* device, oxa_uint64 id, const wchar_t* file, oxa_uint32 line,
                               const wchar_t* facility, const wchar_t* call) {
    OxaKernel* kernel = device->GetKernel(id);
    if (!kernel) OxaTraceNull(file, line, facility, call);
    return kernel;
}

}  // namespace oxa
