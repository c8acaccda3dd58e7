// "FrcFramePatternInfo": the frame-rate-conversion pattern and the place of
// one output in its cycle.
#pragma once

#include "oxa/types.h"

namespace oxa {

// The frame-context key of the record (an OxaHostBuffer holding it).
constexpr const wchar_t* kFrcFramePatternInfoKey = L"FrcFramePatternInfo";

constexpr oxa_uint32 kFrcPatternEntries = 256;
// Index of the 1-based position of the output within its cycle.
constexpr oxa_uint32 kFrcPositionEntry = kFrcPatternEntries - 1;

// entries[0 .. N-1]: group lengths (outputs per input), ended by 0;
// entries[255]: the output's 1-based position in the cycle.
struct frcFramePatternInfo {
    oxa_uint32 entries[kFrcPatternEntries];
};
static_assert(sizeof(frcFramePatternInfo) == 1024, "the record is 1024 bytes");

// True when the output's position starts one of the groups: it is the first
// output made from its input. The walk never reads the position entry as a group.
inline bool FrcStartsGroup(const frcFramePatternInfo& info) {
    const oxa_uint32 position = info.entries[kFrcPositionEntry];
    oxa_uint32 start = 1;
    for (oxa_uint32 i = 0; i < kFrcPositionEntry && info.entries[i] != 0; ++i) {
        if (position == start) return true;
        start += info.entries[i];
    }
    return false;
}

}  // namespace oxa
