// The declaring storage of a feature: declarations, defaults, bindings, and
// the values of its own properties.
#pragma once

#include "oxa/property_storage_ex.h"
#include "oxa/property_storage_impl.h"

namespace oxa {

// Keeps declarations, bindings and values side by side: AddPropertyInfo and BindProperty fill two
// fixed tables here, while the values go to the embedded plain storage. The virtual bases give an
// object one shared OxaObject and one shared OxaPropertyStorage, however many interfaces lead to
// them.
class OxaPropertyStorageExImpl : public virtual OxaObject,
                                 public virtual OxaPropertyStorage,
                                 public OxaPropertyStorageEx {
public:
    // Taken from the value table, so that a full declaration table of 128 entries still has one
    // value slot for each declaration.
    static constexpr oxa_uint32 MaximumCapacity = OxaPropertyStorageImpl::MaximumCapacity;

    OxaResult SetPropertyVariant(const wchar_t* name, const OxaVariant& value) override;
    OxaResult GetPropertyVariant(const wchar_t* name, OxaVariant* out) const override;
    // Always 13: declarations are never removed.
    OxaResult RemoveProperty(const wchar_t* name) override;
    bool HasProperty(const wchar_t* name) const override;

    OxaResult AddPropertyInfo(const OxaPropertyInfo* info) override;
    const OxaPropertyInfo* GetPropertyInfo(const wchar_t* name) const override;
    const OxaPropertyInfo* GetPropertyInfoAt(qor_size index) const override;
    qor_size GetPropertyInfoCount() const override;
    OxaResult ResetToDefaults() override;
    OxaResult BindProperty(OxaPropertyStorageEx* target, const wchar_t* targetName, const wchar_t* localName = nullptr,
                           const wchar_t* description = nullptr) override;

private:
    // Three plain pointers: copying or dropping a Binding takes or releases no reference and
    // copies no text, so the target and both names must stay valid for as long as the entry is
    // used.
    struct Binding {
        OxaPropertyStorageEx* target;
        const wchar_t* targetName;
        const wchar_t* localName;
    };

    const Binding* FindBinding(const wchar_t* localName) const;
    // Appends a declaration; false (traced) when the table is full.
    bool AppendInfo(const OxaPropertyInfo& info);

    OxaPropertyInfo m_propertyInfos[MaximumCapacity] = {};
    oxa_uint32 m_infoCount = 0;
    Binding m_bindings[MaximumCapacity] = {};
    oxa_uint32 m_bindingsCount = 0;
    OxaPropertyStorageImpl m_values;
};

}  // namespace oxa
