// The declaration of "FilterExecutionFlag" that the frame-rate conversion's
// features share, with the feature's own description.
#pragma once

#include "oxa/property_info.h"

namespace testing_support {

void ExpectExecutionFlag(const oxa::OxaPropertyInfo* info, const wchar_t* description);

}  // namespace testing_support
