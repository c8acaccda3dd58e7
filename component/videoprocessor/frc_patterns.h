// The frame-rate-conversion patterns that turn 24, 30 and 25 frames per
// second into 60 outputs per second.
#pragma once

#include "qor/types.h"

namespace qor {

// Pattern numbers; 0 is no expansion.
constexpr qor_uint32 kFrcPatternNone = 0;
constexpr qor_uint32 kFrcPatternCount = 4;
constexpr qor_int32 kFrcGroupEnd = -1;

// Group lengths of each pattern, ended by kFrcGroupEnd.
extern const qor_int32 kFrcPatterns[kFrcPatternCount][6];

// The pattern of an input of that duration (100-ns units); 0 for a rate
// outside 24, 25 and 30 frames per second and for a duration of 0 or less.
qor_uint32 FrcPatternForDuration(qor_int64 duration);

}  // namespace qor
