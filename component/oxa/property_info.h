// The declaration record of a property and its enumeration table.
#pragma once

#include "oxa/variant.h"

namespace oxa {

// A table of entries ends with the first entry whose name is null ({-1, null}).
struct OxaEnumEntry {
    oxa_int32 value;
    const wchar_t* name;
};

// Storages keep their own copy of the record; the strings and the enumeration
// table are literals that live as long as the program and are not copied.
struct OxaPropertyInfo {
    const wchar_t* name;
    const wchar_t* description;
    OxaVariantType type;  // Empty: any tag accepted on set
    OxaVariant defaultValue;
    OxaVariant minValue;
    OxaVariant maxValue;
    oxa_uint32 runtime;  // 1: may change while the component runs
    const OxaEnumEntry* enumList;  // null: no enumeration
};

}  // namespace oxa
