// A typed value of eight bytes: the payload of every property.
#pragma once

#include "oxa/object.h"

namespace oxa {

// Tags 4 and 5 are further 32-bit kinds, their payload in the low 32 bits.
enum class OxaVariantType : oxa_uint32 {
    Empty = 0,
    Bool = 1,
    Int32 = 2,
    UInt32 = 3,
    Float = 6,
    Double = 7,
    Interface = 8,
};

// {tag; 8-byte value}. A variant carries no reference of its own on an
// Interface value; a storage that keeps one holds it.
struct OxaVariant {
    union Value {
        oxa_uint64 bits;
        bool boolValue;
        oxa_int32 int32Value;
        oxa_uint32 uint32Value;
        oxa_float floatValue;
        oxa_double doubleValue;
        OxaInterface* interfaceValue;
    };

    OxaVariantType type = OxaVariantType::Empty;
    Value value{};

    OxaVariant() = default;
    explicit OxaVariant(bool v) : type(OxaVariantType::Bool) { value.boolValue = v; }
    explicit OxaVariant(oxa_int32 v) : type(OxaVariantType::Int32) { value.int32Value = v; }
    explicit OxaVariant(oxa_uint32 v) : type(OxaVariantType::UInt32) { value.uint32Value = v; }
    explicit OxaVariant(oxa_float v) : type(OxaVariantType::Float) { value.floatValue = v; }
    explicit OxaVariant(oxa_double v) : type(OxaVariantType::Double) { value.doubleValue = v; }
    explicit OxaVariant(OxaInterface* v) : type(OxaVariantType::Interface) { value.interfaceValue = v; }
    // Other pointers would silently become Bool.
    explicit OxaVariant(const void*) = delete;

    // The payload when the tag matches the output's type; false (output
    // untouched) otherwise. No conversion between tags.
    bool Read(bool* out) const;
    bool Read(oxa_int32* out) const;
    bool Read(oxa_uint32* out) const;
    bool Read(oxa_float* out) const;
    bool Read(oxa_double* out) const;
    bool Read(OxaInterface** out) const;

    // The interface pointer of an Interface value, else null.
    OxaInterface* HeldInterface() const {
        return type == OxaVariantType::Interface ? value.interfaceValue : nullptr;
    }
};
static_assert(sizeof(OxaVariant) == 16, "a variant is a 32-bit tag and an 8-byte value");

// False when the tags differ or the tag is above 8; numbers compare as numbers
// (NaN never equal, +0 equals -0), interfaces by pointer.
bool operator==(const OxaVariant& a, const OxaVariant& b);
inline bool operator!=(const OxaVariant& a, const OxaVariant& b) { return !(a == b); }

}  // namespace oxa
