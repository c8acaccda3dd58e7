/*
 * Implements the typed reads and the comparison of variants, both of which look at the tag before
 * they touch the union. The Read overloads differ only in the tag and union member they pass to
 * one shared template.
 */
#include "oxa/variant.h"

namespace oxa {

namespace {

// The pointer to member selects the union field at the call, so tag and field must be paired
// correctly there. The tag test comes first, which keeps *out unchanged on a mismatch.
template <class T>
bool ReadIf(const OxaVariant& v, OxaVariantType type, T OxaVariant::Value::*member, T* out) {
    if (v.type != type) return false;
    *out = v.value.*member;
    return true;
}

}  // namespace

bool OxaVariant::Read(bool* out) const { return ReadIf(*this, OxaVariantType::Bool, &Value::boolValue, out); }
bool OxaVariant::Read(oxa_int32* out) const { return ReadIf(*this, OxaVariantType::Int32, &Value::int32Value, out); }
bool OxaVariant::Read(oxa_uint32* out) const {
    return ReadIf(*this, OxaVariantType::UInt32, &Value::uint32Value, out);
}
bool OxaVariant::Read(oxa_float* out) const { return ReadIf(*this, OxaVariantType::Float, &Value::floatValue, out); }
bool OxaVariant::Read(oxa_double* out) const {
    return ReadIf(*this, OxaVariantType::Double, &Value::doubleValue, out);
}
bool OxaVariant::Read(OxaInterface** out) const {
    return ReadIf(*this, OxaVariantType::Interface, &Value::interfaceValue, out);
}

bool operator==(const OxaVariant& a, const OxaVariant& b) {
    if (a.type != b.type) return false;
    // Int32, UInt32 and the two further 32-bit kinds (2 to 5).
    const oxa_uint32 tag = static_cast<oxa_uint32>(a.type);
    // Tags 4 and 5 have no enumerators, so a numeric range covers them together with 2 and 3.
    // Comparing the low 32 bits also suits signed values: Int32 -1 equals Int32 -1, while UInt32
    // 4294967295 has already failed on its tag.
    if (tag >= 2 && tag <= 5) return a.value.uint32Value == b.value.uint32Value;
    switch (a.type) {
        case OxaVariantType::Empty:
            return true;
        case OxaVariantType::Bool:
            return a.value.boolValue == b.value.boolValue;
        case OxaVariantType::Float:
            return a.value.floatValue == b.value.floatValue;
        case OxaVariantType::Double:
            return a.value.doubleValue == b.value.doubleValue;
        case OxaVariantType::Interface:
            return a.value.interfaceValue == b.value.interfaceValue;
        default:
            return false;
    }
}

}  // namespace oxa
