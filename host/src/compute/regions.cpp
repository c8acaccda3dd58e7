#include "compute/regions.h"

namespace qor::detail {

QOR_RESULT PlaneByteRect(const PlaneDescriptor& desc, const PlaneWindowRect& window, qor_size headerBytes,
                         const qor_size origin[3], const qor_size region[3], ByteRect* out) {
    if (!origin || !region) return QOR_INVALID_POINTER;
    if (origin[2] != 0 || region[2] != 1 || !RangeInside(window.width, origin[0], region[0]) ||
        !RangeInside(window.height, origin[1], region[1]))
        return QOR_OUT_OF_RANGE;
    *out = ByteRect{(window.x + origin[0]) * desc.bytesPerPixel, window.y + origin[1],
                    region[0] * desc.bytesPerPixel, region[1], desc.pitch, headerBytes};
    return QOR_OK;
}

bool RectsOverlap(const ByteRect& a, const ByteRect& b) {
    if (a.Empty() || b.Empty()) return false;
    const bool rows = a.y < b.y + b.rows && b.y < a.y + a.rows;
    const bool columns = a.x < b.x + b.rowBytes && b.x < a.x + a.rowBytes;
    return rows && columns;
}

}  // namespace qor::detail
