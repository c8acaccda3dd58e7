/*
 * Keeps named values in a sparse table of 128 slots, where removal leaves holes and insertion
 * fills the lowest one first. Reads, removals and insertions all go through the same linear
 * search, and an index of MaximumCapacity stands for no slot. Two counters tie the methods
 * together: m_itemsCount must equal the number of taken slots, because the search stops on it, and
 * m_insertPosition must name the lowest free slot, or MaximumCapacity when the table is full.
 */
#include "oxa/property_storage_impl.h"

#include "oxa/condition_check.h"

namespace oxa {

namespace {
const wchar_t* const kTraceFile = L"impl/components/VideoProcessor/oxa/sources/src/oxapropertystorageimpl";
}

oxa_uint32 OxaPropertyStorageImpl::Find(const wchar_t* name) const {
    if (!name) return MaximumCapacity;
    oxa_uint32 itemsCount = 0;
    oxa_uint32 itemIndex = 0;
    // Holes are skipped without being counted, so the loop can stop once it has seen all the
    // items. With items in slots 0 and 2 and m_itemsCount 2, a failed search visits 0, 1 and 2 and
    // ends with itemIndex 3.
    for (; itemIndex < MaximumCapacity && itemsCount < m_itemsCount; ++itemIndex) {
        const OxaPropertyItem* item = m_pPropertyItems[itemIndex].get();
        if (!item) continue;
        ++itemsCount;
        if (item->HasName(name)) return itemIndex;
    }
    // Running off the end of the table is consistent only if all counted items were met on the
    // way; otherwise m_itemsCount is higher than the number of taken slots.
    OxaCheckCondition((itemIndex < MaximumCapacity) || (itemsCount == m_itemsCount), kTraceFile, __LINE__,
                      L"(itemIndex < MaximumCapacity) || (itemsCount == m_itemsCount)");
    return MaximumCapacity;
}

oxa_uint32 OxaPropertyStorageImpl::FindOrInsert(const wchar_t* name) {
    const oxa_uint32 found = Find(name);
    if (found < MaximumCapacity) return found;
    if (m_insertPosition >= MaximumCapacity) return MaximumCapacity;

    oxa_uint32 itemIndex = MaximumCapacity;
    // A taken slot is never overwritten: its item would be lost.
    if (OxaCheckCondition(!m_pPropertyItems[m_insertPosition] && (m_itemsCount < MaximumCapacity), kTraceFile,
                          __LINE__,
                          L"(m_pPropertyItems[m_insertPosition] == NULL) && (m_itemsCount < MaximumCapacity)")) {
        m_pPropertyItems[m_insertPosition].reset(OxaPropertyItem::Create(name));
        // A failed creation leaves the slot free and the count unchanged; the caller then gets
        // MaximumCapacity, which SetPropertyVariant reports as OutOfMemory.
        if (m_pPropertyItems[m_insertPosition]) {
            ++m_itemsCount;
            itemIndex = m_insertPosition;
        }
    }
    while (m_insertPosition < MaximumCapacity && m_pPropertyItems[m_insertPosition]) ++m_insertPosition;
    // The walk above moves past the slot just filled and its taken neighbours: with 0, 1 and 3
    // taken, filling 2 moves the position to 4. Since no free slot lies below the position,
    // reaching the end must mean a full table.
    if (m_insertPosition == MaximumCapacity)
        OxaCheckCondition(m_itemsCount == MaximumCapacity, kTraceFile, __LINE__,
                          L"(m_insertPosition < MaximumCapacity) || (m_itemsCount == MaximumCapacity)");
    return itemIndex;
}

OxaPropertyItem* OxaPropertyStorageImpl::GetItem(oxa_uint32 index) const {
    return index < MaximumCapacity ? m_pPropertyItems[index].get() : nullptr;
}

OxaResult OxaPropertyStorageImpl::SetPropertyVariant(const wchar_t* name, const OxaVariant& value) {
    const oxa_uint32 index = FindOrInsert(name);
    if (index >= MaximumCapacity) return OxaResult::OutOfMemory;
    return m_pPropertyItems[index]->SetValue(value);
}

OxaResult OxaPropertyStorageImpl::GetPropertyVariant(const wchar_t* name, OxaVariant* out) const {
    if (!OxaCheckCondition(out != nullptr, kTraceFile, __LINE__, L"out != NULL")) return OxaResult::InvalidPointer;
    const oxa_uint32 index = Find(name);
    if (index >= MaximumCapacity) return OxaResult::NoProperty;
    *out = m_pPropertyItems[index]->ReadValue();
    return OxaResult::Ok;
}

OxaResult OxaPropertyStorageImpl::RemoveProperty(const wchar_t* name) {
    const oxa_uint32 itemIndex = Find(name);
    if (itemIndex >= MaximumCapacity) return OxaResult::NoProperty;
    OxaPropertyItem* item = m_pPropertyItems[itemIndex].get();
    // An item with a declaration keeps its slot and loses only its value, so HasProperty still
    // answers true for it and neither counter changes.
    if (item->GetInfo()) {
        item->ClearValue();
        return OxaResult::Ok;
    }
    m_pPropertyItems[itemIndex].reset();
    --m_itemsCount;
    OxaCheckCondition(itemIndex != m_insertPosition, kTraceFile, __LINE__, L"itemIndex != m_insertPosition");
    // Lowering the position keeps it at the lowest free slot. With position 5, removing slot 2
    // sets it to 2; the next insertion fills 2 and walks back to 5.
    if (itemIndex < m_insertPosition) m_insertPosition = itemIndex;
    return OxaResult::Ok;
}

bool OxaPropertyStorageImpl::HasProperty(const wchar_t* name) const { return Find(name) < MaximumCapacity; }

}  // namespace oxa
