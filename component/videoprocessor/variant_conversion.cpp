/*
 * Translates property values in both directions between the two variant types. Towards the compute
 * framework the declared type leads: the host value is first brought to bool, int64 or double and
 * then narrowed. On the way back the stored tag leads, and integers and floats widen to int64 and
 * double. SetProperty uses the first direction, GetProperty the second.
 */
#include "videoprocessor/variant_conversion.h"

namespace qor {

namespace {

// value as type when it converts, else Empty.
QORVariant Converted(const QORVariantStruct& value, QOR_VARIANT_TYPE type) {
    // Starts out Empty and stays so for an Empty value. The callers compare the type afterwards
    // instead of a result code, and fall back to false or 0 when it does not match.
    QORVariant result;
    if (value.type == type) QORVariantCopy(&result, &value);
    else if (value.type != QOR_VARIANT_EMPTY) QORVariantChangeType(&result, &value, type);
    return result;
}

}  // namespace

bool QORVariantToBool(const QORVariantStruct& value) {
    const QORVariant v = Converted(value, QOR_VARIANT_BOOL);
    return v.type == QOR_VARIANT_BOOL && v.boolVal;
}

qor_int64 QORVariantToInt64(const QORVariantStruct& value) {
    const QORVariant v = Converted(value, QOR_VARIANT_INT64);
    return v.type == QOR_VARIANT_INT64 ? v.int64Val : 0;
}

double QORVariantToDouble(const QORVariantStruct& value) {
    const QORVariant v = Converted(value, QOR_VARIANT_DOUBLE);
    return v.type == QOR_VARIANT_DOUBLE ? v.doubleVal : 0.0;
}

QOR_RESULT FromQORVariantToOxaVariant(const QORVariantStruct& value, oxa::OxaVariantType type,
                                      oxa::OxaVariant& out) {
    using oxa::OxaVariantType;
    // Switching on the number lets the tags 4 and 5 stand beside the named enumerators.
    const auto tag = static_cast<oxa::oxa_uint32>(type);
    switch (tag) {
        case static_cast<oxa::oxa_uint32>(OxaVariantType::Bool):
            out = oxa::OxaVariant(QORVariantToBool(value));
            return QOR_OK;
        case static_cast<oxa::oxa_uint32>(OxaVariantType::Int32):
        case static_cast<oxa::oxa_uint32>(OxaVariantType::UInt32):
        case 4:
        case 5:
            out = oxa::OxaVariant();
            out.type = type;
            // Signed and unsigned kinds share this store, which keeps the low 32 bits: -1 becomes
            // 0xFFFFFFFF, the pattern of an Int32 -1, and 5000000000 becomes 705032704.
            out.value.uint32Value = static_cast<oxa::oxa_uint32>(QORVariantToInt64(value));
            return QOR_OK;
        case static_cast<oxa::oxa_uint32>(OxaVariantType::Float):
            out = oxa::OxaVariant(static_cast<oxa::oxa_float>(QORVariantToDouble(value)));
            return QOR_OK;
        case static_cast<oxa::oxa_uint32>(OxaVariantType::Double):
            out = oxa::OxaVariant(QORVariantToDouble(value));
            return QOR_OK;
        default:
            return QOR_INVALID_ARGUMENT;
    }
}

QOR_RESULT FromOxaVariantToQORVariant(const oxa::OxaVariant& oxaVariant, QORVariantStruct& out) {
    using oxa::OxaVariantType;
    const oxa::OxaVariant::Value& v = oxaVariant.value;
    switch (oxaVariant.type) {
        case OxaVariantType::Empty: QORVariantClear(&out); return QOR_OK;
        case OxaVariantType::Bool: QORVariantAssignBool(&out, v.boolValue); return QOR_OK;
        case OxaVariantType::Int32: QORVariantAssignInt64(&out, v.int32Value); return QOR_OK;
        // Widened from the unsigned member, so 4294967295 stays positive; the Int32 case keeps its
        // sign instead.
        case OxaVariantType::UInt32: QORVariantAssignInt64(&out, v.uint32Value); return QOR_OK;
        case OxaVariantType::Float: QORVariantAssignDouble(&out, v.floatValue); return QOR_OK;
        case OxaVariantType::Double: QORVariantAssignDouble(&out, v.doubleValue); return QOR_OK;
        case OxaVariantType::Interface: return QOR_INVALID_TYPE;
    }
    // Reached by tags without a case above, such as 4 and 5; out is not touched.
    return QOR_INVALID_ARGUMENT;
}

}  // namespace qor
