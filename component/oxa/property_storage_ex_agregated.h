// Gives a feature, filter or pipeline the property operations of the
// declaring storage that it aggregates.
#pragma once

#include "oxa/property_storage_ex.h"

namespace oxa {

// Every operation is forwarded through the virtual GetStorage(), so the derived class decides
// which storage holds the values. GetStorage() must return a storage, not null, by the time a
// property operation is called, because the result is dereferenced directly.
template <class Base>
class OxaPropertyStorageExAgregated : public Base {
public:
    OxaResult SetPropertyVariant(const wchar_t* name, const OxaVariant& value) override {
        // The storage works from a local copy, so a change to the caller's variant during the call
        // does not reach it.
        const OxaVariant copy = value;
        return GetStorage()->SetPropertyVariant(name, copy);
    }
    OxaResult GetPropertyVariant(const wchar_t* name, OxaVariant* out) const override {
        return GetStorage()->GetPropertyVariant(name, out);
    }
    OxaResult RemoveProperty(const wchar_t* name) override { return GetStorage()->RemoveProperty(name); }
    bool HasProperty(const wchar_t* name) const override { return GetStorage()->HasProperty(name); }

    OxaResult AddPropertyInfo(const OxaPropertyInfo* info) override { return GetStorage()->AddPropertyInfo(info); }
    const OxaPropertyInfo* GetPropertyInfo(const wchar_t* name) const override {
        // The pointer comes straight from the aggregated storage and is not owned by this object.
        return GetStorage()->GetPropertyInfo(name);
    }
    const OxaPropertyInfo* GetPropertyInfoAt(qor_size index) const override {
        return GetStorage()->GetPropertyInfoAt(index);
    }
    qor_size GetPropertyInfoCount() const override { return GetStorage()->GetPropertyInfoCount(); }
    OxaResult ResetToDefaults() override { return GetStorage()->ResetToDefaults(); }
    // The default arguments are repeated because an override does not inherit them: a call through
    // this type would otherwise need all four arguments.
    OxaResult BindProperty(OxaPropertyStorageEx* target, const wchar_t* targetName, const wchar_t* localName = nullptr,
                           const wchar_t* description = nullptr) override {
        return GetStorage()->BindProperty(target, targetName, localName, description);
    }

protected:
    // The aggregated storage.
    virtual OxaPropertyStorageEx* GetStorage() = 0;
    // The const operations above select this overload, so a derived class must supply both and
    // have them return the same storage.
    virtual const OxaPropertyStorageEx* GetStorage() const = 0;
};

}  // namespace oxa
