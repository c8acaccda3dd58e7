#include "property_setter.h"

#include <algorithm>
#include <cctype>

#include "property_text.h"
#include "qor/runtime.h"
#include "tool_error.h"

namespace pixmill_run {

using namespace qor;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The value a boolean property takes from text: true, false, 1 or 0.
void ParseBool(const PropertyAssignment& a, QORVariantStruct* out) {
    const std::string v = Lower(a.value);
    if (v != "true" && v != "false" && v != "1" && v != "0")
        throw ToolError(a.name + "=" + a.value + ": a boolean is true, false, 1 or 0");
    QORVariantAssignBool(out, v == "true" || v == "1");
}

[[noreturn]] void RefuseValue(const PropertyAssignment& a, const QORPropertyInfo& info, QOR_RESULT result) {
    const std::string prefix = a.name + "=" + a.value + ": ";
    if (info.GetEnumTable()) throw ToolError(prefix + "not one of " + EnumerationText(info.GetEnumTable()));
    if (result == QOR_OUT_OF_RANGE)
        throw ToolError(prefix + "out of range " + VariantText(info.GetMinimum()) + " to " +
                        VariantText(info.GetMaximum()));
    throw ToolError(prefix + "not a valid " + TypeText(info.GetType()));
}

}  // namespace

PropertyAssignment ParsePropertyAssignment(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw ToolError("--set takes Name=Value, not '" + text + "'");
    return PropertyAssignment{text.substr(0, equals), text.substr(equals + 1)};
}

void SetPropertyFromText(QORPropertyStorage* storage, QORPropertyStorageEx* descriptions,
                         const PropertyAssignment& assignment) {
    const std::wstring name = qor_from_utf8_to_unicode(assignment.name.c_str());
    const QORPropertyInfo* info = nullptr;
    if (descriptions->GetPropertyInfo(name.c_str(), &info) != QOR_OK || !info)
        throw ToolError("unknown property '" + assignment.name + "' (--list-properties shows them all)");
    QORVariant value;
    if (info->GetType() == QOR_VARIANT_BOOL && !info->GetEnumTable())
        ParseBool(assignment, &value);
    else if (QORVariantAssignString(&value, qor_from_utf8_to_unicode(assignment.value.c_str()).c_str()) != QOR_OK)
        throw ToolError("out of memory");
    QORVariant validated;
    const QOR_RESULT checked = descriptions->ValidateProperty(name.c_str(), value, &validated);
    if (checked != QOR_OK) RefuseValue(assignment, *info, checked);
    const QOR_RESULT set = storage->SetProperty(name.c_str(), validated);
    if (set != QOR_OK)
        throw ToolError("the component refused " + assignment.name + "=" + assignment.value + " (" +
                        qor_from_unicode_to_utf8(QORGetResultText(set)) + ")");
}

}  // namespace pixmill_run
