// Typed QueryInterface and the hand-out of a newly created object.
#pragma once

#include "oxa/object.h"
#include "oxa/property_storage.h"

namespace oxa {

// T's part of obj, null when obj is null or lacks T; no reference is added.
template <class T>
T* OxaQueryInterface(OxaInterface* obj) {
    void* found = nullptr;
    if (!obj || obj->QueryInterface(T::IID(), &found) != OxaResult::Ok) return nullptr;
    return static_cast<T*>(found);
}

// T's part of the Interface value held under name, null when storage is
// null, the name is absent, holds another tag or a null interface, or the
// object lacks T; no reference is added.
template <class T>
T* OxaQueryInterfaceProperty(const OxaPropertyStorage* storage, const wchar_t* name) {
    OxaInterface* value = nullptr;
    if (!storage || storage->GetProperty(name, &value) != OxaResult::Ok) return nullptr;
    return OxaQueryInterface<T>(value);
}

// Gives created to *out with its first reference; failure when it is null.
template <class T>
OxaResult OxaHandOut(T* created, T** out, OxaResult failure) {
    if (!created) return failure;
    created->Acquire();
    *out = created;
    return OxaResult::Ok;
}

}  // namespace oxa
