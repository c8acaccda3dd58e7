// A device image or buffer locked for host access until Unlock or the end of
// its scope.
#pragma once

#include "oxa/memory_types.h"

namespace oxa {

template <class T>  // OxaImage or OxaBuffer
class OxaLockedMemory {
public:
    OxaLockedMemory() = default;
    // Locks object at once; LockResult says how it went (12 for a null object).
    OxaLockedMemory(T* object, const OxaLock& lock)
        : m_lockResult(object ? Lock(object, lock) : OxaResult::InvalidPointer) {}
    ~OxaLockedMemory() { Unlock(); }
    OxaLockedMemory(const OxaLockedMemory&) = delete;
    OxaLockedMemory& operator=(const OxaLockedMemory&) = delete;

    // The object's Lock; object stays locked (by this) when it succeeds.
    OxaResult Lock(T* object, const OxaLock& lock) {
        void* data = nullptr;
        const OxaResult result = object->Lock(lock, &data);
        if (result != OxaResult::Ok) return result;
        m_object = object;
        m_data = data;
        return OxaResult::Ok;
    }
    // Unlocks once; Ok when not locked.
    OxaResult Unlock() {
        T* object = m_object;
        m_object = nullptr;
        m_data = nullptr;
        return object ? object->Unlock() : OxaResult::Ok;
    }
    template <class E>
    E* As() const {
        return static_cast<E*>(m_data);
    }
    // The locking constructor's result.
    OxaResult LockResult() const { return m_lockResult; }
    // The locked bytes; null when not locked.
    oxa_uint8* Data() const { return As<oxa_uint8>(); }

private:
    T* m_object = nullptr;
    void* m_data = nullptr;
    OxaResult m_lockResult = OxaResult::Ok;
};

}  // namespace oxa
