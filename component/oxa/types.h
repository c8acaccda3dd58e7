// Plain types and the result code of the compute framework.
#pragma once

#include <cstdint>

#include "qor/types.h"

namespace oxa {

using oxa_int8 = std::int8_t;
using oxa_uint8 = std::uint8_t;
using oxa_int16 = std::int16_t;
using oxa_uint16 = std::uint16_t;
using oxa_int32 = std::int32_t;
using oxa_uint32 = std::uint32_t;
using oxa_int64 = std::int64_t;
using oxa_uint64 = std::uint64_t;
using oxa_int = std::int32_t;
using oxa_uint = std::uint32_t;
using oxa_float = float;
using oxa_double = double;
using qor::qor_size;

enum class OxaResult : oxa_uint32 {
    Ok = 0,
    Fail = 1,
    InvalidArgument = 2,
    OutOfMemory = 3,
    CreateFailed = 4,
    NoInterface = 5,
    NotImplemented = 6,
    NoProperty = 7,
    InvalidType = 10,
    InvalidValue = 11,
    InvalidPointer = 12,
    WrongState = 13,
    MetaMismatch = 14,
};

inline oxa_int32 ToInt(OxaResult r) { return static_cast<oxa_int32>(r); }

// The least multiple of n not below v (work sizes rounded up to a group).
inline qor_size OxaRoundUp(qor_size v, qor_size n) { return (v + n - 1) / n * n; }
// v / n rounded up.
inline qor_size OxaDivUp(qor_size v, qor_size n) { return (v + n - 1) / n; }

}  // namespace oxa
