// "SceneChangeValAndHistory": the scene-change detector's record of a frame, a
// 12-byte device buffer published in the frame context as an Interface value.
#pragma once

#include "oxa/types.h"

namespace oxa {

constexpr const wchar_t* kSceneChangeRecordKey = L"SceneChangeValAndHistory";

struct SceneChangeRecord {
    oxa_float value;     // the smallest shift's mean over the regions of 1 - e^-divergence, in [0, 1)
    oxa_uint32 history;  // shifted left per measured frame; bit 0: value > 0.45
    oxa_uint32 counter;  // the divergence kernel's finished groups; 0 between frames
};
static_assert(sizeof(SceneChangeRecord) == 12, "the record is three 32-bit words");

}  // namespace oxa
