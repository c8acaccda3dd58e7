// The source a step reads while it writes its destination.
#pragma once

#include "oxa/image.h"

namespace oxa {

// out = src when dst is another image; when src is dst (work in place), a
// pooled copy of src, so that no read sees a byte the step has written and no
// host twin locks one image twice. 3 when the copy cannot be made.
OxaResult SourceApartFrom(OxaImage* src, OxaImage* dst, OxaInterfacePtr<OxaImage>& out);

// out = a pooled copy of src; 3 when it cannot be made.
OxaResult PooledCopy(OxaImage* src, OxaInterfacePtr<OxaImage>& out);

}  // namespace oxa
