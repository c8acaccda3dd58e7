/*
 * Sends the compute code's traces to QORTraceW under one facility, and turns OpenCL error codes
 * into a traced yes or no for callers to branch on.
 */
#include "compute/compute_trace.h"

#include "qor/runtime.h"

namespace qor::detail {

void ComputeTrace(qor_uint32 level, const std::wstring& text) {
    QORTraceW(L"host/src/compute", 0, level, L"QORDeviceCompute", 0, text.c_str());
}

bool ClFailed(cl_int err, const char* call) {
    if (err == CL_SUCCESS) return false;
    std::wstring text;
    qor_string_format(text, L"%hs failed with OpenCL error %d", call, static_cast<int>(err));
    ComputeTrace(QOR_TRACE_ERROR, text);
    return true;
}

}  // namespace qor::detail
