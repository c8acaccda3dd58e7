// The planes of each surface format.
#include "surface/surface_formats.h"

#include "qor/compute.h"

namespace qor::detail {

namespace {

// Holds one constant table per format and finds it by format. Entry order is plane order: surfaces
// create their planes in it, and entry 0 is unsubsampled because region copies are checked against
// plane 0. A 640 x 480 NV12 surface gets planes of 640 x 480 and 320 x 240 pixels.
constexpr PlaneLayout kNV12[] = {{QOR_PLANE_LUMA, 1, QOR_CHANNEL_ORDER_R, 1}, {QOR_PLANE_RG, 2, QOR_CHANNEL_ORDER_RG, 2}};
constexpr PlaneLayout kBGRA[] = {{QOR_PLANE_PACKED32, 4, QOR_CHANNEL_ORDER_BGRA, 1}};
constexpr PlaneLayout kRGBA[] = {{QOR_PLANE_PACKED32, 4, QOR_CHANNEL_ORDER_RGBA, 1}};
constexpr PlaneLayout kR8[] = {{QOR_PLANE_R, 1, QOR_CHANNEL_ORDER_R, 1}};
constexpr PlaneLayout kR8G8[] = {{QOR_PLANE_RG, 2, QOR_CHANNEL_ORDER_RG, 1}};

// N comes from the array's type, so the count follows the table when entries are added.
template <qor_uint32 N>
const PlaneLayout* Layouts(const PlaneLayout (&table)[N], qor_uint32* count) {
    *count = N;
    return table;
}

}  // namespace

const PlaneLayout* FindPlaneLayouts(QOR_SURFACE_FORMAT format, qor_uint32* count) {
    switch (format) {
        case QOR_SURFACE_NV12: return Layouts(kNV12, count);
        case QOR_SURFACE_BGRA: return Layouts(kBGRA, count);
        case QOR_SURFACE_RGBA: return Layouts(kRGBA, count);
        case QOR_SURFACE_R8: return Layouts(kR8, count);
        case QOR_SURFACE_R8G8: return Layouts(kR8G8, count);
        default: *count = 0; return nullptr;
    }
}

// NV12 needs a chroma sample in each direction.
qor_int32 MinSurfaceSize(QOR_SURFACE_FORMAT format) { return format == QOR_SURFACE_NV12 ? 2 : 1; }

}  // namespace qor::detail
