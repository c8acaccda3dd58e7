/*
 * Stores one named value, checks its tag against the declaration and falls back to the declared
 * default while the value is Empty. Every change of the value passes through Replace, which keeps
 * the reference count of a held interface right.
 */
#include "oxa/property_item.h"

#include <new>

namespace oxa {

OxaPropertyItem* OxaPropertyItem::Create(const wchar_t* name) {
    if (!name) return nullptr;
    try {
        return new OxaPropertyItem(name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

OxaPropertyItem::~OxaPropertyItem() { ClearValue(); }

OxaResult OxaPropertyItem::SetValue(const OxaVariant& value) {
    if (m_info && m_info->type != OxaVariantType::Empty && m_info->type != value.type)
        return OxaResult::InvalidType;
    Replace(value);
    return OxaResult::Ok;
}

OxaVariant OxaPropertyItem::ReadValue() const {
    if (m_value.type != OxaVariantType::Empty) return m_value;
    if (m_info) return m_info->defaultValue;
    return OxaVariant();
}

// Calls Replace directly, since SetValue would refuse an Empty value when the declaration has a
// type.
void OxaPropertyItem::ClearValue() { Replace(OxaVariant()); }

void OxaPropertyItem::Replace(const OxaVariant& value) {
    OxaInterface* const held = m_value.HeldInterface();
    OxaInterface* const next = value.HeldInterface();
    // Setting the interface that is already held changes no count.
    if (next && next != held) next->Acquire();
    m_value = value;
    if (held && held != next) held->Release();
}

}  // namespace oxa
