// The plain property storage: a fixed table of named values (the frame context).
#pragma once

#include <memory>

#include "oxa/property_item.h"
#include "oxa/property_storage.h"

namespace oxa {

class OxaPropertyStorageImpl : public virtual OxaObject, public virtual OxaPropertyStorage {
public:
    // Size of the item table; also the index that reports absence.
    static constexpr oxa_uint32 MaximumCapacity = 128;

    OxaResult SetPropertyVariant(const wchar_t* name, const OxaVariant& value) override;
    OxaResult GetPropertyVariant(const wchar_t* name, OxaVariant* out) const override;
    OxaResult RemoveProperty(const wchar_t* name) override;
    bool HasProperty(const wchar_t* name) const override;

    // Slot of the item named name, MaximumCapacity when absent.
    oxa_uint32 Find(const wchar_t* name) const;
    // Slot of the item named name, inserted at the insert position when new;
    // MaximumCapacity when it is absent and cannot be inserted.
    oxa_uint32 FindOrInsert(const wchar_t* name);
    // The item in slot index; null for a free slot or an index out of the table.
    OxaPropertyItem* GetItem(oxa_uint32 index) const;

    oxa_uint32 GetItemsCount() const { return m_itemsCount; }
    // The lowest free slot at or after the last insertion, MaximumCapacity when none.
    oxa_uint32 GetInsertPosition() const { return m_insertPosition; }

private:
    std::unique_ptr<OxaPropertyItem> m_pPropertyItems[MaximumCapacity];
    oxa_uint32 m_itemsCount = 0;
    oxa_uint32 m_insertPosition = 0;
};

}  // namespace oxa
