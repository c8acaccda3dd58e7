// One named value of a property storage, with its declaration when it has one.
#pragma once

#include <string>

#include "oxa/property_info.h"

namespace oxa {

class OxaPropertyItem : public OxaObject {
public:
    // A new item with its own copy of name; null when name is null or the
    // allocation fails.
    static OxaPropertyItem* Create(const wchar_t* name);
    ~OxaPropertyItem() override;

    bool HasName(const wchar_t* name) const { return name && m_name == name; }
    const wchar_t* GetName() const { return m_name.c_str(); }

    const OxaPropertyInfo* GetInfo() const { return m_info; }
    void SetInfo(const OxaPropertyInfo* info) { m_info = info; }

    // 10 when the declaration's type is set and differs from the value's tag
    // (nothing changes). Holds one reference on an Interface value: the new
    // one is acquired before the one it replaces, of whatever tag, is released.
    OxaResult SetValue(const OxaVariant& value);
    // The value; the declaration's default while it is Empty; else Empty.
    OxaVariant ReadValue() const;
    // Releases an Interface value; the item reads its default again.
    void ClearValue();

private:
    explicit OxaPropertyItem(const wchar_t* name) : m_name(name) {}
    void Replace(const OxaVariant& value);

    std::wstring m_name;
    const OxaPropertyInfo* m_info = nullptr;
    OxaVariant m_value;
};

}  // namespace oxa
