// Basic types, result codes and enumerations of the host framework.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

using qor_size = std::size_t;
using qor_int32 = std::int32_t;
using qor_uint32 = std::uint32_t;
using qor_int64 = std::int64_t;
using qor_uint64 = std::uint64_t;

// Result codes.
using QOR_RESULT = std::int32_t;
constexpr QOR_RESULT QOR_OK = 0;
constexpr QOR_RESULT QOR_FAIL = 1;
constexpr QOR_RESULT QOR_INVALID_ARGUMENT = 4;
constexpr QOR_RESULT QOR_OUT_OF_RANGE = 5;
constexpr QOR_RESULT QOR_OUT_OF_MEMORY = 6;
constexpr QOR_RESULT QOR_INVALID_POINTER = 7;
constexpr QOR_RESULT QOR_NO_INTERFACE = 8;
constexpr QOR_RESULT QOR_NOT_IMPLEMENTED = 9;
constexpr QOR_RESULT QOR_INVALID_TYPE = 10;
constexpr QOR_RESULT QOR_NOT_FOUND = 11;
constexpr QOR_RESULT QOR_ALREADY_INITIALIZED = 12;
constexpr QOR_RESULT QOR_UNSUPPORTED = 13;
constexpr QOR_RESULT QOR_INVALID_FORMAT = 14;
constexpr QOR_RESULT QOR_NOT_INITIALIZED = 15;
constexpr QOR_RESULT QOR_DEVICE_FAILED = 16;
constexpr QOR_RESULT QOR_NO_DEVICE = 17;
constexpr QOR_RESULT QOR_END_OF_STREAM = 23;
constexpr QOR_RESULT QOR_NEED_MORE_INPUT = 24;
constexpr QOR_RESULT QOR_INPUT_FULL = 25;

// 16-byte interface id, laid out like a GUID and compared field by field.
struct QORGuid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

inline bool operator==(const QORGuid& a, const QORGuid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}
inline bool operator!=(const QORGuid& a, const QORGuid& b) { return !(a == b); }

// Memory types. 2, 3 and 5 are graphics-API stand-ins (host memory tagged with
// the type); 4, 101 and 102 are OpenCL memory of a compute device.
using QOR_MEMORY_TYPE = std::uint32_t;
constexpr QOR_MEMORY_TYPE QOR_MEMORY_SYSTEM = 0;
constexpr QOR_MEMORY_TYPE QOR_MEMORY_DX9 = 2;
constexpr QOR_MEMORY_TYPE QOR_MEMORY_DX11 = 3;
constexpr QOR_MEMORY_TYPE QOR_MEMORY_OPENCL = 4;
constexpr QOR_MEMORY_TYPE QOR_MEMORY_OPENGL = 5;
constexpr QOR_MEMORY_TYPE QOR_MEMORY_DX9_COMPUTE = 101;
constexpr QOR_MEMORY_TYPE QOR_MEMORY_DX11_COMPUTE = 102;

inline bool QORIsComputeMemory(QOR_MEMORY_TYPE t) {
    return t == QOR_MEMORY_OPENCL || t == QOR_MEMORY_DX9_COMPUTE || t == QOR_MEMORY_DX11_COMPUTE;
}

// Surface formats.
using QOR_SURFACE_FORMAT = std::uint32_t;
constexpr QOR_SURFACE_FORMAT QOR_SURFACE_UNKNOWN = 0;
constexpr QOR_SURFACE_FORMAT QOR_SURFACE_NV12 = 1;
constexpr QOR_SURFACE_FORMAT QOR_SURFACE_BGRA = 3;
constexpr QOR_SURFACE_FORMAT QOR_SURFACE_RGBA = 5;
constexpr QOR_SURFACE_FORMAT QOR_SURFACE_R8 = 6;
constexpr QOR_SURFACE_FORMAT QOR_SURFACE_R8G8 = 8;

// Frame types of a surface.
using QOR_FRAME_TYPE = std::uint32_t;
constexpr QOR_FRAME_TYPE QOR_FRAME_PROGRESSIVE = 0;
constexpr QOR_FRAME_TYPE QOR_FRAME_INTERLEAVED_EVEN_FIRST = 0x05000000;
constexpr QOR_FRAME_TYPE QOR_FRAME_INTERLEAVED_ODD_FIRST = 0x09000000;

// Plane type codes (QORPlane::GetType).
using QOR_PLANE_TYPE = std::uint32_t;
constexpr QOR_PLANE_TYPE QOR_PLANE_PACKED32 = 1;  // one 4-byte pixel (BGRA, RGBA)
constexpr QOR_PLANE_TYPE QOR_PLANE_LUMA = 2;      // 8-bit Y
constexpr QOR_PLANE_TYPE QOR_PLANE_RG = 3;        // two 8-bit channels (the U,V pairs of NV12, R8G8)
constexpr QOR_PLANE_TYPE QOR_PLANE_R = 4;         // one 8-bit channel (R8)

// Compute kinds (QORComputePlane::GetComputeKind).
constexpr std::uint32_t QOR_COMPUTE_KIND_NONE = 0;   // host memory, not a device object
constexpr std::uint32_t QOR_COMPUTE_KIND_BUFFER = 1; // pitched device buffer, usable in place
constexpr std::uint32_t QOR_COMPUTE_KIND_SHARED = 2; // shared with another API; not usable in place

}  // namespace qor
