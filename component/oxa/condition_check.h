// The framework's check: a condition that does not hold is traced in the
// failed-condition form; the caller goes on as before.
#pragma once

#include "oxa/trace.h"

namespace oxa {

inline bool OxaCheckCondition(bool holds, const wchar_t* file, oxa_uint32 line, const wchar_t* condition) {
    if (!holds) OxaTraceFailedCondition(file, line, condition);
    return holds;
}

}  // namespace oxa
