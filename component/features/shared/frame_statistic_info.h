// "CadenceResult": the cadence detector's decision for one field.
#pragma once

#include "oxa/types.h"

namespace oxa {

// The frame-context key of the record (an OxaHostBuffer holding it).
constexpr const wchar_t* kCadenceResultKey = L"CadenceResult";

struct FrameStatisticInfo {
    oxa_uint32 cadenceType;  // 0 none, 1 2:2, 2 3:2, 3..8 the other cadences
    oxa_uint32 phase;        // 1-based position within the cadence
    oxa_uint32 state;        // 0 deinterlace, 1 weave with the next field, 2 with the previous
};
static_assert(sizeof(FrameStatisticInfo) == 12, "the record is 12 bytes");

}  // namespace oxa
