// The frame metas of filters that read the luma of progressive NV12.
#pragma once

#include "oxa/frame_output_meta.h"

namespace oxa {

// NV12, progressive, plane Y; a null meta is traced as "pInMeta != 0" at (file,
// facility) in the failed-condition form and gives 2.
OxaResult NegotiateNv12LumaInput(OxaFrameMeta* pInMeta, const wchar_t* file, const wchar_t* facility);
// NV12, progressive, the input's size, and no plane written, in place or
// attached: the frame passes through. A null meta is traced with nullCondition
// and gives 2.
OxaResult NegotiateNv12PassThroughOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta,
                                         const wchar_t* file, const wchar_t* facility, const wchar_t* nullCondition);

}  // namespace oxa
