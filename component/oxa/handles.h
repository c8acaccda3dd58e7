// Native handles of device buffers and images.
#pragma once

#include "oxa/types.h"
#include "qor/surface.h"

namespace oxa {

struct OxaBufferHandle {
    qor::QORBuffer* pData = nullptr;  // one reference
};

struct OxaImageView {
    oxa_uint32 order = 0;
    oxa_uint32 type = 0;
    void* view = nullptr;
};

constexpr oxa_uint32 kImageViewCapacity = 64;

struct OxaImageHandle {
    qor::QORSurface* pSurface = nullptr;  // one reference
    qor::QORPlane* pPlane = nullptr;      // kept alive by the surface
    void* pBuffer = nullptr;              // buffer view, made on first use
    // Image views in the order made; the first null view ends the list.
    OxaImageView views[kImageViewCapacity];
};

}  // namespace oxa
