// Buffers in host and device memory.
#include "surface/buffer_impl.h"

#include <new>

namespace qor::detail {

// Creates zero-filled buffers in host memory or on a compute device, depending on what the context
// resolves the memory type to. The new object sits in a QORPtr until it is complete, so early
// returns do not hand out a half-built buffer.
QOR_RESULT BufferImpl::Create(ContextImpl* context, QOR_MEMORY_TYPE memoryType, qor_size size, QORBuffer** out) {
    if (!out) return QOR_INVALID_POINTER;
    *out = nullptr;
    if (size == 0) return QOR_INVALID_ARGUMENT;
    ClDevice* device = nullptr;
    const QOR_RESULT resolved = context->ResolveMemoryType(memoryType, &device);
    if (resolved != QOR_OK) return resolved;
    QORPtr<BufferImpl> buffer(new BufferImpl(memoryType, size));
    // No device means host memory.
    if (device) {
        QOR_RESULT r = device->CreateBuffer(size, &buffer->m_mem);
        if (r != QOR_OK) return r;
        buffer->m_device = QORPtr<ClDevice>(device);
        const std::uint8_t zero = 0;
        r = device->FillBuffer(buffer->m_mem, 0, size, &zero, 1);
        if (r != QOR_OK) return r;
    } else {
        buffer->m_bytes.reset(new (std::nothrow) std::uint8_t[size]());
        if (!buffer->m_bytes) return QOR_OUT_OF_MEMORY;
    }
    *out = buffer.Detach();
    return QOR_OK;
}

BufferImpl::~BufferImpl() {
    // Runs before the members are destroyed, so m_device is still held when the memory object is
    // released.
    if (m_mem) clReleaseMemObject(m_mem);
}

void* BufferImpl::QueryExtra(const QORGuid& id) {
    if (id == QORData::IID()) return static_cast<QORData*>(this);
    return nullptr;
}

}  // namespace qor::detail
