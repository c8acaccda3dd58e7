// Enumerations of device memory objects.
#pragma once

#include "oxa/types.h"

namespace oxa {

enum class OxaChannelOrder : oxa_uint32 { R = 1, RG = 2, BGRA = 3, RGBA = 4 };
enum class OxaChannelType : oxa_uint32 { UnsignedInt8 = 1, UnsignedInt32 = 2, UnsignedInt8Norm = 3, SignedInt16Norm = 5 };
enum class OxaMemoryFlags : oxa_uint32 { None = 0, ReadWrite = 1, HostWriteOnly = 128, HostNoAccess = 512 };
// Bit 1: read the device data into the shadow at Lock; bit 2: write it back at Unlock.
enum class OxaLock : oxa_uint32 { Read = 1, Write = 2, ReadWrite = 3 };
enum class OxaSync : oxa_uint32 { NonBlocking = 0, Blocking = 1 };
// How a kernel uses an argument.
enum class OxaInOut : oxa_uint32 { In = 1, Out = 2, InOut = 3 };
enum class OxaTilingMode : oxa_uint32 { Linear = 0 };

inline bool HasBits(OxaLock v, OxaLock bits) {
    return (static_cast<oxa_uint32>(v) & static_cast<oxa_uint32>(bits)) != 0;
}
inline bool HasBits(OxaInOut v, OxaInOut bits) {
    return (static_cast<oxa_uint32>(v) & static_cast<oxa_uint32>(bits)) != 0;
}

}  // namespace oxa
