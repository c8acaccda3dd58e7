// The trace source of the colour-management units and their argument check.
#pragma once

#include "oxa/trace.h"

namespace oxa {

inline constexpr wchar_t kCmUnitsFacility[] = L"colormanagementunitscl";
inline constexpr wchar_t kCmUnitsFile[] = L"impl/components/VideoProcessor/features/colormanagement/colormanagementunitscl";

// False (traced) when an argument is null.
template <class... T>
bool CmPresent(const T*... arguments) {
    if ((... && (arguments != nullptr))) return true;
    OxaTraceCondition(kCmUnitsFile, __LINE__, kCmUnitsFacility, L"every argument != 0");
    return false;
}

}  // namespace oxa
