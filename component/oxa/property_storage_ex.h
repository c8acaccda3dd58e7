// A property storage with declarations, defaults and bindings to other storages.
#pragma once

#include "oxa/property_info.h"
#include "oxa/property_storage.h"

namespace oxa {

class OxaPropertyStorageEx : public virtual OxaPropertyStorage {
public:
    // 12 for null; 3 when a table is full; 10 or 11 for an invalid declaration.
    virtual OxaResult AddPropertyInfo(const OxaPropertyInfo* info) = 0;
    // The first declaration named name, own or bound; null when none.
    virtual const OxaPropertyInfo* GetPropertyInfo(const wchar_t* name) const = 0;
    // Null when index >= GetPropertyInfoCount().
    virtual const OxaPropertyInfo* GetPropertyInfoAt(qor_size index) const = 0;
    virtual qor_size GetPropertyInfoCount() const = 0;
    // Sets every declared property to its default; the first binding's result.
    virtual OxaResult ResetToDefaults() = 0;
    // Re-exports target's property targetName here as localName (targetName when
    // null) with description (the target's when null). The target is not
    // referenced and must outlive this storage.
    virtual OxaResult BindProperty(OxaPropertyStorageEx* target, const wchar_t* targetName,
                                   const wchar_t* localName = nullptr, const wchar_t* description = nullptr) = 0;
};

}  // namespace oxa
