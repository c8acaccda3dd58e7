// Region checks of copies and fills: every range is checked against the
// object before anything is enqueued, so no command reaches outside it.
#pragma once

#include "compute/cl_device.h"

namespace qor::detail {

// True when [offset, offset + size) lies inside an object of total bytes.
inline bool RangeInside(qor_size total, qor_size offset, qor_size size) {
    return offset <= total && size <= total - offset;
}

// A rectangle of a plane in bytes: rows of rowBytes starting at column x
// (bytes) of row y; byte (x, y) lies at header + y * pitch + x.
struct ByteRect {
    qor_size x, y, rowBytes, rows, pitch, header;
    qor_size Offset() const { return header + y * pitch + x; }
    bool Empty() const { return rowBytes == 0 || rows == 0; }
};

// The bytes of the pixel rectangle (origin, region) of a window of a plane,
// origin relative to the window. QOR_OUT_OF_RANGE when it leaves the window or
// is not one slice at z 0.
QOR_RESULT PlaneByteRect(const PlaneDescriptor& desc, const PlaneWindowRect& window, qor_size headerBytes,
                         const qor_size origin[3], const qor_size region[3], ByteRect* out);

// True when two rectangles of the same plane share a byte.
bool RectsOverlap(const ByteRect& a, const ByteRect& b);

// Copies between rectangles of the same size in host memory that do not overlap (dst and src: the
// first bytes of their buffers).
void CopyRectOnHost(unsigned char* dst, const ByteRect& to, const unsigned char* src, const ByteRect& from);

}  // namespace qor::detail
