// One kernel argument recorded for a dump.
#pragma once

#include "oxa/types.h"

namespace oxa {

// Types 1..8: UINT8, UINT16, UINT32, UINT64, INT8, INT16, INT32, INT64.
constexpr oxa_uint32 kDumpUInt8 = 1;
constexpr oxa_uint32 kDumpInt32 = 7;
constexpr oxa_uint32 kDumpInt64 = 8;
constexpr oxa_uint32 kDumpFloat = 9;
constexpr oxa_uint32 kDumpDouble = 10;
constexpr oxa_uint32 kDumpBuffer = 11;  // value: the OxaBuffer*
constexpr oxa_uint32 kDumpImage = 12;   // value: the OxaImage*

struct DumpArgEntry {
    oxa_uint32 type;
    oxa_uint64 value;  // scalars zero-extended; a float's 32 bits; a pointer (no reference held)
    oxa_uint64 extra;  // always 0
    oxa_uint8 input;
    oxa_uint8 output;
};

}  // namespace oxa
