// Traces of the compute device (facility "QORDeviceCompute").
#pragma once

#include <string>

#include <CL/cl.h>

#include "qor/types.h"

namespace qor::detail {

void ComputeTrace(qor_uint32 level, const std::wstring& text);

// Traces a failed OpenCL call at error level; true when err is not CL_SUCCESS.
bool ClFailed(cl_int err, const char* call);

}  // namespace qor::detail
