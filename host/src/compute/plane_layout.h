// Byte layout of plane buffers: [header with PlaneDescriptor][rows, pitch bytes apart].
#pragma once

#include "compute/cl_device.h"

namespace qor::detail {

// Bytes of one texel of a view (order, type); 0 for a pair the prelude does not read.
qor_size ViewTexelBytes(qor_uint32 order, qor_uint32 type);

// The descriptor of a plane of this shape: pitch is the row rounded up to 4,
// then to a multiple of 64. QOR_INVALID_ARGUMENT for an empty or oversized shape.
QOR_RESULT MakePlaneDescriptor(const PlaneShape& shape, PlaneDescriptor* out);

// Bytes of the whole plane buffer.
inline qor_size PlaneBufferBytes(const PlaneDescriptor& desc, qor_size headerBytes) {
    return headerBytes + static_cast<qor_size>(desc.pitch) * desc.rowsAllocated;
}

}  // namespace qor::detail
