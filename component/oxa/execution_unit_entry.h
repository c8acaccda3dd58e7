// A filter's table of one execution unit's implementations.
#pragma once

#include <memory>

#include "oxa/execution_unit.h"
#include "oxa/property_info.h"

namespace oxa {

constexpr oxa_uint32 OxaMaxExecutionUnits = 256;
constexpr oxa_uint32 OxaMaxUnitImplementations = 256;
constexpr oxa_uint32 OxaMaxUnitImplementationName = 256;  // terminator included

struct OxaExecutionUnitRecord {
    wchar_t name[OxaMaxUnitImplementationName];
    OxaExecutionUnitFactory factory;
    std::unique_ptr<OxaExecutionUnit> instance;
};

// One per unit name; list enumerates the implementations for the unit's
// selection property and ends with a zero entry.
struct OxaExecutionUnitEntry {
    const wchar_t* unitName;  // not copied
    oxa_uint32 count = 0;
    OxaExecutionUnitRecord records[OxaMaxUnitImplementations] = {};
    OxaEnumEntry list[OxaMaxUnitImplementations + 1] = {};
};

}  // namespace oxa
