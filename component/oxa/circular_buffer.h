// A fixed-capacity ring of objects ordered by age, each held by one reference.
#pragma once

#include "oxa/object.h"

namespace oxa {

class OxaCircularBuffer : public virtual OxaInterface {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A1132, 0x0113, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x11, 0x13, 0x02}};
        return id;
    }
    // An empty ring; 2 for capacity 0, 4 when an allocation fails.
    static OxaResult Create(oxa_uint32 capacity, OxaCircularBuffer** out);

    // Releases every entry; the next push starts again at index 0.
    virtual void Clear() = 0;
    // Stores obj as the newest entry, releasing the oldest when the ring is
    // full; returns obj's reference count afterwards (0 for null).
    virtual oxa_uint32 Push(OxaInterface* obj) = 0;
    virtual oxa_uint32 GetCurrentSize() = 0;
    virtual oxa_uint32 GetCapacity() = 0;
    // Age 0 is the newest entry; null for age >= size. No reference is added.
    virtual OxaInterface* Get(oxa_uint32 age) = 0;
};

// The ring behind obj, null when it is none; no reference is added.
OxaCircularBuffer* QueryCircularBufferInterface(OxaInterface* obj);

}  // namespace oxa
