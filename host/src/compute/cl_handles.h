// Owning handles of OpenCL objects: one reference each, released on destruction.
#pragma once

#include <utility>

#include <CL/cl.h>

namespace qor::detail {

template <class T, cl_int (*RetainFn)(T), cl_int (*ReleaseFn)(T)>
class ClHandle {
public:
    ClHandle() = default;
    // Takes over a reference the caller holds.
    explicit ClHandle(T object) : m_object(object) {}
    ClHandle(const ClHandle& other) : m_object(other.m_object) {
        if (m_object) RetainFn(m_object);
    }
    ClHandle(ClHandle&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ClHandle& operator=(ClHandle other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ClHandle() {
        if (m_object) ReleaseFn(m_object);
    }
    // A new reference to an object someone else holds.
    static ClHandle Retain(T object) {
        if (object) RetainFn(object);
        return ClHandle(object);
    }
    T Get() const { return m_object; }
    // Gives the reference to the caller.
    T Detach() { return std::exchange(m_object, nullptr); }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T m_object = nullptr;
};

using ClContext = ClHandle<cl_context, clRetainContext, clReleaseContext>;
using ClQueue = ClHandle<cl_command_queue, clRetainCommandQueue, clReleaseCommandQueue>;
using ClMem = ClHandle<cl_mem, clRetainMemObject, clReleaseMemObject>;
using ClProgram = ClHandle<cl_program, clRetainProgram, clReleaseProgram>;
using ClKernelHandle = ClHandle<cl_kernel, clRetainKernel, clReleaseKernel>;
using ClEvent = ClHandle<cl_event, clRetainEvent, clReleaseEvent>;

}  // namespace qor::detail
