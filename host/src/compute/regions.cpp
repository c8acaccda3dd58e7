/*
 * Turns pixel regions of a plane window into byte rectangles, tests two such rectangles for
 * overlap and copies one onto another in host memory.
 */
#include "compute/regions.h"

#include <cstring>

namespace qor::detail {

QOR_RESULT PlaneByteRect(const PlaneDescriptor& desc, const PlaneWindowRect& window, qor_size headerBytes,
                         const qor_size origin[3], const qor_size region[3], ByteRect* out) {
    if (!origin || !region) return QOR_INVALID_POINTER;
    // A plane has a single slice, so depth must be 1 at origin 0. With 4 bytes per pixel, window x
    // 8, origin 2 and width 5 give byte x 40 and 20 bytes a row.
    if (origin[2] != 0 || region[2] != 1 || !RangeInside(window.width, origin[0], region[0]) ||
        !RangeInside(window.height, origin[1], region[1]))
        return QOR_OUT_OF_RANGE;
    *out = ByteRect{(window.x + origin[0]) * desc.bytesPerPixel, window.y + origin[1],
                    region[0] * desc.bytesPerPixel, region[1], desc.pitch, headerBytes};
    return QOR_OK;
}

// Compares positions only, so both must lie in the same plane. Ends are exclusive: rows 0 to 3 and
// 4 to 7 do not overlap.
bool RectsOverlap(const ByteRect& a, const ByteRect& b) {
    if (a.Empty() || b.Empty()) return false;
    const bool rows = a.y < b.y + b.rows && b.y < a.y + a.rows;
    const bool columns = a.x < b.x + b.rowBytes && b.x < a.x + a.rowBytes;
    return rows && columns;
}

void CopyRectOnHost(unsigned char* dst, const ByteRect& to, const unsigned char* src, const ByteRect& from) {
    dst += to.Offset();
    src += from.Offset();
    // Whole rows of one pitch are one block, which memcpy moves faster than its rows.
    if (to.rowBytes == to.pitch && from.pitch == to.pitch) {
        std::memcpy(dst, src, to.rows * to.pitch);
        return;
    }
    // The extent comes from `to` alone, while each side steps by its own pitch.
    for (qor_size row = 0; row < to.rows; ++row) std::memcpy(dst + row * to.pitch, src + row * from.pitch, to.rowBytes);
}

}  // namespace qor::detail
