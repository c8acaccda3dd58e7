// Execution units: the interchangeable implementations ("CL", "CPU") of one
// processing step of a filter.
#pragma once

#include <new>

#include "oxa/object.h"

namespace oxa {

class OxaDevice;

// Handed to every unit factory; no unit reads it.
using OxaExecutionUnitContext = oxa_uint64;

// Root of all units. A unit's interface class derives from it, adds the unit's
// operations and names the unit with
//     static const wchar_t* UnitName() { return L"<interface name>"; }
class OxaExecutionUnit : public OxaObject {};

// Makes a new unit over the device; null when it cannot be allocated.
using OxaExecutionUnitFactory = OxaExecutionUnit* (*)(OxaDevice* device, OxaExecutionUnitContext context);

// Base of the implementations of interface I: keeps what the factory hands over.
template <class I>
class OxaExecutionUnitImpl_T : public I {
public:
    OxaExecutionUnitImpl_T(OxaDevice* device, OxaExecutionUnitContext context)
        : m_pDevice(device), m_context(context) {}

protected:
    OxaDevice* m_pDevice;
    OxaExecutionUnitContext m_context;
};

// The factory of implementation class U, constructed from (device, context).
template <class U>
OxaExecutionUnit* OxaCreateExecutionUnit(OxaDevice* device, OxaExecutionUnitContext context) {
    return new (std::nothrow) U(device, context);
}

}  // namespace oxa
