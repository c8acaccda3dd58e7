/*
 * Applies one Name=Value text to a component property. The text is split at the equals sign, the
 * name is matched to a description, and the value is turned into a variant according to that
 * description. The component's own ValidateProperty then judges the value, and only what it
 * returns is stored. A failure at any stage is a ToolError that quotes the user's text.
 */
#include "property_setter.h"

#include <vector>

#include "property_text.h"
#include "qor/runtime.h"
#include "text_case.h"
#include "tool_error.h"

namespace pixmill_run {

using namespace qor;

namespace {

// The value a boolean property takes from text: true, false, 1 or 0.
void ParseBool(const PropertyAssignment& a, QORVariantStruct* out) {
    const std::string v = Lower(a.value);
    if (v != "true" && v != "false" && v != "1" && v != "0")
        throw ToolError(a.name + "=" + a.value + ": a boolean is true, false, 1 or 0");
    QORVariantAssignBool(out, v == "true" || v == "1");
}

// Chooses the most helpful message: an enumeration lists its entries whatever the result code was,
// a range error shows the limits, and anything else names the expected type.
[[noreturn]] void RefuseValue(const PropertyAssignment& a, const QORPropertyInfo& info, QOR_RESULT result) {
    const std::string prefix = a.name + "=" + a.value + ": ";
    if (info.GetEnumTable()) throw ToolError(prefix + "not one of " + EnumerationText(info.GetEnumTable()));
    if (result == QOR_OUT_OF_RANGE)
        throw ToolError(prefix + "out of range " + VariantText(info.GetMinimum()) + " to " +
                        VariantText(info.GetMaximum()));
    throw ToolError(prefix + "not a valid " + TypeText(info.GetType()));
}

// Takes an optional minus and at least one digit: "-12" passes, while "-", "+5" and the empty text
// do not.
bool IsInteger(const std::string& text) {
    const std::size_t digits = text.compare(0, 1, "-") == 0 ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// Without a space, find gives npos and substr returns the whole text.
std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

// The entries whose name or, when none is whole, whose first word is value, in any case.
std::vector<const QOREnumDescriptionEntry*> NamedEntries(const QOREnumDescriptionEntry* table,
                                                         const std::string& value) {
    // Both lists are filled in one pass over the table, which ends at the entry with a null name.
    std::vector<const QOREnumDescriptionEntry*> whole, firstWord;
    for (const QOREnumDescriptionEntry* e = table; e->name; ++e) {
        const std::string name = qor_from_unicode_to_utf8(e->name);
        if (SameIgnoringCase(name, value)) whole.push_back(e);
        if (SameIgnoringCase(FirstWord(name), value)) firstWord.push_back(e);
    }
    // A whole match wins over first words: with entries "Fast" and "Fast Two", "fast" means only
    // the first. With "Slow One" and "Slow Two", "slow" returns both, which the caller reports as
    // ambiguous.
    return whole.empty() ? firstWord : whole;
}

// The number of the enumeration entry that a.value names; numbers stay as they are.
std::string EnumerationNumber(const PropertyAssignment& a, const QOREnumDescriptionEntry* table) {
    // A number is not looked up in the table here; ValidateProperty decides on it later.
    if (IsInteger(a.value)) return a.value;
    const std::vector<const QOREnumDescriptionEntry*> named = NamedEntries(table, a.value);
    if (named.size() == 1) return std::to_string(named.front()->value);
    throw ToolError(a.name + "=" + a.value + ": " + (named.empty() ? "not one of " : "ambiguous, one of ") +
                    EnumerationText(table));
}

// The description of the property called name, in any case.
const QORPropertyInfo* FindProperty(QORPropertyStorageEx* descriptions, const std::string& name) {
    // The exact spelling is tried first, so the scan of all descriptions runs only for names in
    // another case or unknown ones. In the scan the first match wins.
    const QORPropertyInfo* info = nullptr;
    if (descriptions->GetPropertyInfo(qor_from_utf8_to_unicode(name.c_str()).c_str(), &info) == QOR_OK && info)
        return info;
    const qor_size count = descriptions->GetPropertiesInfoCount();
    for (qor_size i = 0; i < count; ++i)
        if (descriptions->GetPropertyInfo(i, &info) == QOR_OK && info &&
            SameIgnoringCase(qor_from_unicode_to_utf8(info->GetName()), name))
            return info;
    throw ToolError("unknown property '" + name + "' (--list-properties shows them all)");
}

}  // namespace

PropertyAssignment ParsePropertyAssignment(const std::string& text) {
    const auto equals = text.find('=');
    // An equals sign in first place would leave an empty name.
    if (equals == std::string::npos || equals == 0)
        throw ToolError("--set takes Name=Value, not '" + text + "'");
    // Only the first equals sign separates: "A=b=c" gives the value "b=c", and "A=" gives an empty
    // value, which is left for the later checks.
    return PropertyAssignment{text.substr(0, equals), text.substr(equals + 1)};
}

void SetPropertyFromText(QORPropertyStorage* storage, QORPropertyStorageEx* descriptions,
                         const PropertyAssignment& assignment) {
    const QORPropertyInfo* info = FindProperty(descriptions, assignment.name);
    // The description's own spelling is used from here on, since the user's may differ in case.
    const std::wstring name = info->GetName();
    QORVariant value;
    // A boolean that has an enumeration table goes the other way, so that its entry names are
    // accepted.
    if (info->GetType() == QOR_VARIANT_BOOL && !info->GetEnumTable()) {
        ParseBool(assignment, &value);
    } else {
        // Other types are handed over as strings, numbers included; an enumeration name has become
        // its number by then.
        const std::string text =
            info->GetEnumTable() ? EnumerationNumber(assignment, info->GetEnumTable()) : assignment.value;
        if (QORVariantAssignString(&value, qor_from_utf8_to_unicode(text.c_str()).c_str()) != QOR_OK)
            throw ToolError("out of memory");
    }
    // Receives the value in the form that ValidateProperty accepts; this, not the raw text, goes
    // to SetProperty.
    QORVariant validated;
    const QOR_RESULT checked = descriptions->ValidateProperty(name.c_str(), value, &validated);
    if (checked != QOR_OK) RefuseValue(assignment, *info, checked);
    // A value that passed validation can still be refused here, so this result gets its own
    // message with the component's reason.
    const QOR_RESULT set = storage->SetProperty(name.c_str(), validated);
    if (set != QOR_OK)
        throw ToolError("the component refused " + assignment.name + "=" + assignment.value + " (" +
                        qor_from_unicode_to_utf8(QORGetResultText(set)) + ")");
}

}  // namespace pixmill_run
