// The process-wide registry that turns kernel descriptions into dense Oxa kernel ids.
#pragma once

#include "oxa/types.h"

namespace oxa {

// Ids are 1, 2, 3... in first-registration order; 0 is a failed registration.
// " -Dcl_tovek_media_ops2" is appended to options.
oxa_uint64 RegisterKernel(const wchar_t* idName, const char* entryName, qor_size programSize,
                          const oxa_uint8* program, const char* options);
// The framework kernel id of an Oxa kernel id; 0 outside the table.
oxa_uint64 GetQORKernelId(oxa_uint64 oxaKernelId);

}  // namespace oxa
