// The frame metas of a filter that takes progressive NV12 and writes its luma plane.
#pragma once

#include "oxa/frame_output_meta.h"

namespace oxa {

// NV12, progressive, plane Y; a null meta is traced as (file, facility) in
// the failed-condition form and gives nullResult.
OxaResult NegotiateNv12LumaInput(OxaFrameMeta* pInMeta, const wchar_t* file, const wchar_t* facility,
                                 OxaResult nullResult);
// The input's size, plane Y, nothing attachable; the in-place set as the connector proposes it.
OxaResult NegotiateNv12LumaOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, const wchar_t* file,
                                  const wchar_t* facility, OxaResult nullResult);

}  // namespace oxa
