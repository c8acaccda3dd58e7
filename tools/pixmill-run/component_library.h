// The component library, loaded by path as a host loads a plug-in.
#pragma once

#include <string>

#include "qor/component.h"

namespace pixmill_run {

class ComponentLibrary {
public:
    // PIXMILL_LIBRARY when set, else lib/libpixmill.so beside the tool's bin folder.
    ComponentLibrary();
    ~ComponentLibrary();
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    // A new component over context; the caller holds one reference.
    qor::QORPtr<qor::QORComponent> CreateComponent(qor::QORContext* context) const;

private:
    void* m_handle = nullptr;
    qor::QORCreateComponentFn m_create = nullptr;
};

}  // namespace pixmill_run
