// QueryInterface for a typed result.
#pragma once

#include "oxa/object.h"

namespace oxa {

// T's part of obj, null when obj is null or lacks T; no reference is added.
template <class T>
T* OxaQueryInterface(OxaInterface* obj) {
    void* found = nullptr;
    if (!obj || obj->QueryInterface(T::IID(), &found) != OxaResult::Ok) return nullptr;
    return static_cast<T*>(found);
}

}  // namespace oxa
