// The planes of each surface format.
#pragma once

#include "qor/types.h"

namespace qor::detail {

struct PlaneLayout {
    QOR_PLANE_TYPE type;
    qor_uint32 pixelSize;     // bytes per pixel
    qor_uint32 order;         // QOR_CHANNEL_ORDER_* of the plane on the device
    qor_int32 subsampling;    // 2 for the half-width, half-height chroma of NV12, else 1
};

// NV12: Y (LUMA, 1 byte) and UV (RG, 2 bytes) of width / 2 x height / 2,
// halves rounded down; BGRA, RGBA: one PACKED32 plane; R8: one R plane;
// R8G8: one RG plane. Null for other formats.
const PlaneLayout* FindPlaneLayouts(QOR_SURFACE_FORMAT format, qor_uint32* count);

// The smallest width and height of a surface of that format, and the largest of any.
qor_int32 MinSurfaceSize(QOR_SURFACE_FORMAT format);
constexpr qor_int32 kMaxSurfaceSize = 16384;

}  // namespace qor::detail
