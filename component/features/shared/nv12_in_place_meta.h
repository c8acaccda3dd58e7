// The frame metas of a filter that takes progressive NV12 and writes both
// planes in place.
#pragma once

#include "oxa/frame_output_meta.h"

namespace oxa {

// NV12, progressive, planes Y and UV; a null meta is traced as (file,
// facility) in the failed-condition form and gives 12.
OxaResult NegotiateNv12InPlaceInput(OxaFrameMeta* pInMeta, const wchar_t* file, const wchar_t* facility);
// The input's size, planes Y and UV, both in place; the attachable set as proposed.
OxaResult NegotiateNv12InPlaceOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, const wchar_t* file,
                                     const wchar_t* facility);

}  // namespace oxa
