// A standard allocator over the host framework's qor_alloc and qor_free.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

#include "qor/runtime.h"

namespace qor {

template <class T>
class QORAllocator {
public:
    using value_type = T;

    QORAllocator() noexcept = default;
    // There is no state to take over; containers need this conversion to allocate their own node
    // types.
    template <class U>
    QORAllocator(const QORAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        // Keeps the product below from wrapping: with 8-byte elements and a 64-bit size_t, n =
        // 2^61 would ask for 0 bytes.
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        void* p = qor_alloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { qor_free(p); }
};

// Without state, memory from one instance can be freed through another.
template <class T, class U>
bool operator==(const QORAllocator<T>&, const QORAllocator<U>&) noexcept {
    return true;
}
template <class T, class U>
bool operator!=(const QORAllocator<T>&, const QORAllocator<U>&) noexcept {
    return false;
}

}  // namespace qor
