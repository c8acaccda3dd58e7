/*
 * Prints the component's property descriptions as text, skipping those that cannot be fetched or
 * have an empty name. Each entry takes two lines, and an enumeration table takes precedence over a
 * numeric range.
 */
#include "property_listing.h"

#include "property_text.h"
#include "qor/runtime.h"

namespace pixmill_run {

using namespace qor;

namespace {

void PrintProperty(const QORPropertyInfo& info, std::ostream& out) {
    out << qor_from_unicode_to_utf8(info.GetName()) << "  " << TypeText(info.GetType()) << "  default "
        << VariantText(info.GetDefault());
    const QOREnumDescriptionEntry* table = info.GetEnumTable();
    if (table) {
        // The default's name can be looked up only when the default is an integer; a number
        // without an entry is printed alone.
        if (info.GetDefault().type == QOR_VARIANT_INT64) {
            const std::string name = EnumerationName(table, info.GetDefault().int64Val);
            if (!name.empty()) out << " (" << name << ")";
        }
        out << "  values: " << EnumerationText(table);
    } else if (info.GetType() != QOR_VARIANT_BOOL &&
               (info.GetMinimum().type != QOR_VARIANT_EMPTY || info.GetMaximum().type != QOR_VARIANT_EMPTY)) {
        // One bound is enough to get here, so the other may be an empty variant. Booleans are left
        // out, as their type already says which values they take.
        out << "  range " << VariantText(info.GetMinimum()) << " to " << VariantText(info.GetMaximum());
    }
    // The access value is a set of flags, hence the bit test.
    if (info.GetAccess() & QOR_PROPERTY_ACCESS_RUNTIME) out << "  (run time)";
    out << "\n    " << qor_from_unicode_to_utf8(info.GetDescription()) << "\n";
}

}  // namespace

void PrintProperties(QORPropertyStorageEx* descriptions, std::ostream& out) {
    const qor_size count = descriptions->GetPropertiesInfoCount();
    for (qor_size i = 0; i < count; ++i) {
        const QORPropertyInfo* info = nullptr;
        if (descriptions->GetPropertyInfo(i, &info) == QOR_OK && info && info->GetName()[0] != L'\0')
            PrintProperty(*info, out);
    }
}

}  // namespace pixmill_run
