// "FilterExecutionFlag" of the features that frame-rate conversion tells, per
// output, to compute (0) or to publish their last result again (1).
#pragma once

#include "oxa/property_info.h"

namespace oxa {

inline const wchar_t* const PropertyExecutionFlag = L"FilterExecutionFlag";

// Int32, default 0, no range, runtime, with the enumeration 0 "perform result"
// and 1 "repeate result"; description: the feature's own text.
OxaPropertyInfo ExecutionFlagInfo(const wchar_t* description);

}  // namespace oxa
