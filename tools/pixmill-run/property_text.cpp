/*
 * Turns the framework's variants, type codes and enumeration tables into UTF-8 text. The functions
 * share no state; the two that walk a table take a null pointer as an empty table and stop at the
 * entry whose name is null.
 */
#include "property_text.h"

#include "qor/runtime.h"

namespace pixmill_run {

using namespace qor;

std::string VariantText(const QORVariantStruct& value) {
    if (value.type == QOR_VARIANT_EMPTY) return "none";
    if (value.type == QOR_VARIANT_BOOL) return value.boolVal ? "true" : "false";
    // Empty and boolean values have returned by now; the rest is left to the framework's
    // conversion, and a failed one gives "?" rather than an error.
    QORVariant text;
    if (QORVariantChangeType(&text, &value, QOR_VARIANT_STRING) != QOR_OK) return "?";
    return qor_from_unicode_to_utf8(text.stringVal);
}

std::string TypeText(QOR_VARIANT_TYPE type) {
    switch (type) {
        case QOR_VARIANT_BOOL: return "boolean";
        case QOR_VARIANT_INT64: return "integer";
        case QOR_VARIANT_DOUBLE: return "number";
        case QOR_VARIANT_STRING: return "text";
        default: return "none";
    }
}

std::string EnumerationText(const QOREnumDescriptionEntry* table) {
    std::string text;
    for (const QOREnumDescriptionEntry* e = table; e && e->name; ++e) {
        if (!text.empty()) text += ", ";
        text += std::to_string(e->value) + " " + qor_from_unicode_to_utf8(e->name);
    }
    return text;
}

std::string EnumerationName(const QOREnumDescriptionEntry* table, qor_int64 value) {
    // The first match wins where two entries share a value.
    for (const QOREnumDescriptionEntry* e = table; e && e->name; ++e)
        if (e->value == value) return qor_from_unicode_to_utf8(e->name);
    return std::string();
}

}  // namespace pixmill_run
