// A plane that a filter keeps beyond the current frame.
#pragma once

#include "oxa/image.h"

namespace oxa {

// out = plane when it is a pooled image; a pooled copy of it when it is
// attached to a surface, whose memory the host may reuse for the next input.
// 3 when the copy cannot be made.
OxaResult KeepPlane(OxaImage* plane, OxaInterfacePtr<OxaImage>& out);

}  // namespace oxa
