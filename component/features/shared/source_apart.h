// The source a step reads while it writes its destination.
#pragma once

#include "oxa/device.h"
#include "oxa/image.h"

namespace oxa {

// out = src when dst is another image; when src is dst (work in place), a
// pooled copy of src, so that no read sees a byte the step has written and no
// host twin locks one image twice. 3 when the copy cannot be made.
OxaResult SourceApartFrom(OxaImage* src, OxaImage* dst, OxaInterfacePtr<OxaImage>& out);

// out = a pooled copy of src; 3 when it cannot be made.
OxaResult PooledCopy(OxaImage* src, OxaInterfacePtr<OxaImage>& out);

// out = null when dst is another image than src; when src is dst, a pooled
// image of src's format and size from device, for the caller to fill with a
// copy of src.
OxaResult SpareApartFrom(OxaDevice* device, OxaImage* src, OxaImage* dst, OxaInterfacePtr<OxaImage>& out);

}  // namespace oxa
