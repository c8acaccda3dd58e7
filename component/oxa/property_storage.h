// Named, typed values: the interface of every property storage.
#pragma once

#include "oxa/variant.h"

// A property name in code: the wide literal.
#define OXA_PROPERTY_ID(name) L##name

namespace oxa {

// Not reference counted; names compare exactly, code unit by code unit.
class OxaPropertyStorage : public virtual OxaObject {
public:
    virtual OxaResult SetPropertyVariant(const wchar_t* name, const OxaVariant& value) = 0;
    // 7 when the name is absent.
    virtual OxaResult GetPropertyVariant(const wchar_t* name, OxaVariant* out) const = 0;
    virtual OxaResult RemoveProperty(const wchar_t* name) = 0;
    virtual bool HasProperty(const wchar_t* name) const = 0;

    // Sets the variant of the value's type: bool, oxa_int32, oxa_uint32,
    // oxa_float, oxa_double, or an interface pointer as its OxaInterface base.
    template <class T>
    OxaResult SetProperty(const wchar_t* name, T value) {
        return SetPropertyVariant(name, OxaVariant(value));
    }
    // The stored value when its tag is the output's type; a failed read's code,
    // or 10 for another tag, leaves the output unchanged.
    template <class T>
    OxaResult GetProperty(const wchar_t* name, T* out) const {
        if (!out) return OxaResult::InvalidPointer;
        OxaVariant value;
        const OxaResult result = GetPropertyVariant(name, &value);
        if (result != OxaResult::Ok) return result;
        return value.Read(out) ? OxaResult::Ok : OxaResult::InvalidType;
    }
};

}  // namespace oxa
