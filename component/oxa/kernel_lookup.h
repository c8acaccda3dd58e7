// A unit's kernel lookup with the null-result trace of the unit.
#pragma once

#include "oxa/device.h"

namespace oxa {

// The device's kernel of id; null, with call traced in the null-result form at
// (file, line, facility), when the device has none.
OxaKernel* OxaGetKernelOrTrace(OxaDevice* device, oxa_uint64 id, const wchar_t* file, oxa_uint32 line,
                               const wchar_t* facility, const wchar_t* call);

}  // namespace oxa
