// A stand-in buffer: host bytes, or a device buffer in a compute memory type.
#pragma once

#include <memory>

#include "context/context_impl.h"

namespace qor::detail {

class BufferImpl : public QORInterfaceImpl<QORBuffer> {
public:
    // A zero-filled buffer of size bytes; the caller owns one reference.
    static QOR_RESULT Create(ContextImpl* context, QOR_MEMORY_TYPE memoryType, qor_size size, QORBuffer** out);
    ~BufferImpl() override;

    QOR_MEMORY_TYPE GetMemoryType() override { return m_memoryType; }
    qor_int64 GetPts() override { return m_pts; }
    void SetPts(qor_int64 pts) override { m_pts = pts; }
    qor_int64 GetDuration() override { return m_duration; }
    void SetDuration(qor_int64 duration) override { m_duration = duration; }
    void* GetNative() override { return m_mem ? static_cast<void*>(m_mem) : m_bytes.get(); }
    qor_size GetSize() override { return m_size; }

protected:
    void* QueryExtra(const QORGuid& id) override;

private:
    BufferImpl(QOR_MEMORY_TYPE memoryType, qor_size size) : m_memoryType(memoryType), m_size(size) {}

    const QOR_MEMORY_TYPE m_memoryType;
    const qor_size m_size;
    qor_int64 m_pts = 0;
    qor_int64 m_duration = 0;
    std::unique_ptr<std::uint8_t[]> m_bytes;
    QORPtr<ClDevice> m_device;
    cl_mem m_mem = nullptr;
};

}  // namespace qor::detail
