/*
 * Keeps the most recently pushed objects in a fixed array, holding one reference to each. m_head
 * is the index of the newest entry and m_size the number stored. The ring fills from index 0; once
 * full, the slot after m_head holds the oldest entry and is the next to be overwritten.
 */
#include "oxa/circular_buffer.h"

#include <memory>
#include <new>

#include "oxa/interface_helpers.h"

namespace oxa {

class OxaCircularBufferImpl : public OxaInterfaceImpl<OxaCircularBuffer> {
public:
    OxaCircularBufferImpl(std::unique_ptr<OxaInterface*[]> items, oxa_uint32 capacity)
        : m_items(std::move(items)), m_capacity(capacity) {}
    ~OxaCircularBufferImpl() override { Clear(); }

    void Clear() override {
        for (oxa_uint32 i = 0; i < m_capacity; ++i) {
            OxaInterface* item = m_items[i];
            // Emptied before Release, so that code run by the object's destruction finds no stale
            // pointer in the slot.
            m_items[i] = nullptr;
            if (item) item->Release();
        }
        m_head = 0;
        m_size = 0;
    }

    oxa_uint32 Push(OxaInterface* obj) override {
        if (m_size < m_capacity)
            m_head = m_size++;
        else
            m_head = (m_head + 1) % m_capacity;
        // Acquire first: the entry overwritten may be obj's last other reference.
        OxaInterface* old = m_items[m_head];
        m_items[m_head] = obj;
        oxa_uint32 count = obj ? obj->Acquire() : 0;
        if (old) {
            const oxa_uint32 left = old->Release();
            // Replacing an object by itself makes the count from Acquire one too high, so the
            // count after Release is returned.
            if (old == obj) count = left;
        }
        return count;
    }

    oxa_uint32 GetCurrentSize() override { return m_size; }
    oxa_uint32 GetCapacity() override { return m_capacity; }

    // With capacity 4, a full ring and m_head 1, age 3 gives 1 + (4 - 3) = 2, the oldest slot. A
    // pushed null also reads back as null.
    OxaInterface* Get(oxa_uint32 age) override {
        if (age >= m_size) return nullptr;
        // (head - age) mod capacity without unsigned wrap-around.
        const oxa_uint32 index = age <= m_head ? m_head - age : m_head + (m_capacity - age);
        return m_items[index];
    }

private:
    std::unique_ptr<OxaInterface*[]> m_items;
    oxa_uint32 m_capacity;
    oxa_uint32 m_head = 0;
    oxa_uint32 m_size = 0;
};

OxaResult OxaCircularBuffer::Create(oxa_uint32 capacity, OxaCircularBuffer** out) {
    if (!out) return OxaResult::InvalidPointer;
    *out = nullptr;
    if (capacity == 0) return OxaResult::InvalidArgument;
    // The trailing () sets the slots to null, which Push and Clear rely on when they test an entry
    // before releasing it.
    std::unique_ptr<OxaInterface*[]> items(new (std::nothrow) OxaInterface*[capacity]());
    if (!items) return OxaResult::CreateFailed;
    OxaCircularBuffer* ring = new (std::nothrow) OxaCircularBufferImpl(std::move(items), capacity);
    return OxaHandOut(ring, out, OxaResult::CreateFailed);
}

OxaCircularBuffer* QueryCircularBufferInterface(OxaInterface* obj) {
    return OxaQueryInterface<OxaCircularBuffer>(obj);
}

}  // namespace oxa
