// What a filter produces: the frame meta, the planes it writes into the
// storage of its input, and the planes it attaches itself.
#pragma once

#include "oxa/frame_meta.h"

namespace oxa {

// inPlace and attachable do not overlap.
struct OxaFrameOutputMeta : OxaFrameMeta {
    OxaPlanesSet inPlace;
    OxaPlanesSet attachable;
};

}  // namespace oxa
