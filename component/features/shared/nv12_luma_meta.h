// The frame metas of filters that read (and may write) the luma of progressive NV12.
#pragma once

#include "oxa/frame_output_meta.h"

namespace oxa {

// NV12, progressive, plane Y; a null meta is traced as "pInMeta != 0" at (file,
// facility) in the failed-condition form and gives nullResult.
OxaResult NegotiateNv12LumaInput(OxaFrameMeta* pInMeta, const wchar_t* file, const wchar_t* facility,
                                 OxaResult nullResult = OxaResult::InvalidArgument);
// The input's size, plane Y written, nothing attachable; the in-place set as
// the connector proposes it. A null meta is traced as "pInMeta != 0 &&
// pOutMeta != 0" and gives nullResult.
OxaResult NegotiateNv12LumaOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, const wchar_t* file,
                                  const wchar_t* facility, OxaResult nullResult = OxaResult::InvalidArgument);
// NV12, progressive, the input's size, and no plane written, in place or
// attached: the frame passes through. A null meta is traced with nullCondition
// and gives 2.
OxaResult NegotiateNv12PassThroughOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta,
                                         const wchar_t* file, const wchar_t* facility, const wchar_t* nullCondition);

}  // namespace oxa
