/*
 * Works out the sizes of planes and texels in plain arithmetic, with no OpenCL calls or shared
 * state. MakePlaneDescriptor checks a shape and derives its row bytes and pitch, and
 * ViewTexelBytes tells which view formats are supported.
 */
#include "compute/plane_layout.h"

#include <limits>

namespace qor::detail {

qor_size ViewTexelBytes(qor_uint32 order, qor_uint32 type) {
    struct Format {
        qor_uint32 order, type;
        qor_size bytes;
    };
    // The formats the prelude has accessors for.
    static const Format formats[] = {
        {QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8, 1},     {QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UNORM8, 1},
        {QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT32, 4},    {QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_SNORM16, 2},
        {QOR_CHANNEL_ORDER_RG, QOR_CHANNEL_TYPE_UINT8, 2},    {QOR_CHANNEL_ORDER_RG, QOR_CHANNEL_TYPE_UNORM8, 2},
        {QOR_CHANNEL_ORDER_RG, QOR_CHANNEL_TYPE_SNORM16, 4},  {QOR_CHANNEL_ORDER_RGBA, QOR_CHANNEL_TYPE_UINT8, 4},
        {QOR_CHANNEL_ORDER_RGBA, QOR_CHANNEL_TYPE_UNORM8, 4}, {QOR_CHANNEL_ORDER_BGRA, QOR_CHANNEL_TYPE_UINT8, 4},
        {QOR_CHANNEL_ORDER_BGRA, QOR_CHANNEL_TYPE_UNORM8, 4},
    };
    for (const Format& f : formats)
        if (f.order == order && f.type == type) return f.bytes;
    // The pair must match exactly, so BGRA with UINT32 ends here although both occur in the table.
    // CreateImageView answers 0 with QOR_INVALID_FORMAT.
    return 0;
}

QOR_RESULT MakePlaneDescriptor(const PlaneShape& shape, PlaneDescriptor* out) {
    constexpr qor_uint64 limit = std::numeric_limits<qor_uint32>::max() / 2;
    if (shape.width == 0 || shape.height == 0 || shape.bytesPerPixel == 0 || shape.bytesPerPixel > 16 ||
        shape.rowsAllocated < shape.height)
        return QOR_INVALID_ARGUMENT;
    const qor_uint64 rowBytes = static_cast<qor_uint64>(shape.width) * shape.bytesPerPixel;
    // Width 101 at 3 bytes per pixel has 303 row bytes, rounded up to 304 and then to a pitch of
    // 320.
    const qor_uint64 pitch = (((rowBytes + 3) & ~qor_uint64{3}) + 63) & ~qor_uint64{63};
    // Pitch is tested first, which keeps the 64-bit product from overflowing. Passing both tests
    // also means that pitch and rowBytes, which is no larger, fit the 32-bit casts below.
    if (pitch > limit || pitch * shape.rowsAllocated > limit) return QOR_INVALID_ARGUMENT;
    *out = PlaneDescriptor{shape.width,        shape.height,
                           shape.bytesPerPixel, static_cast<qor_uint32>(rowBytes),
                           shape.rowsAllocated, static_cast<qor_uint32>(pitch),
                           shape.order,         shape.type};
    return QOR_OK;
}

}  // namespace qor::detail
