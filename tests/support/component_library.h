// The component library opened as a host opens it, and reference counts read
// from outside.
#pragma once

#include <dlfcn.h>

#include "qor/component.h"

namespace testing_support {

class ComponentLibrary {
public:
    ComponentLibrary() : m_handle(dlopen(PIXMILL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {
        if (m_handle)
            m_create = reinterpret_cast<qor::QORCreateComponentFn>(dlsym(m_handle, "QORCreateComponentInt"));
    }
    ~ComponentLibrary() {
        if (m_handle) dlclose(m_handle);
    }
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;
    qor::QORCreateComponentFn Create() const { return m_create; }

private:
    void* m_handle;
    qor::QORCreateComponentFn m_create = nullptr;
};

// The count of an interface, read by taking and giving back one reference.
inline qor::qor_uint32 CountOf(qor::QORInterface* p) {
    const qor::qor_uint32 n = p->Acquire() - 1;
    p->Release();
    return n;
}

}  // namespace testing_support
