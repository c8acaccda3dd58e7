/*
 * Gives the host and other buffers access to a device buffer by passing copies and fills on to the
 * owning device. Lock keeps a host copy of the whole buffer in m_shadow, and Unlock uploads it if
 * the lock included Write. A non-null m_shadow is also the mark of a locked buffer, so a
 * successful Lock needs its Unlock before the next one.
 */
#include "oxa/buffer_impl.h"

#include <algorithm>
#include <new>

#include "oxa/device_impl.h"

namespace oxa {

OxaBufferImpl::OxaBufferImpl(OxaDeviceImpl* device, OxaBufferHandle* handle, qor_size size)
    : m_handle(handle), m_size(size), m_device(device) {}

// A size beyond the buffer is cut without an error: a request for 100 bytes of a 64-byte buffer
// asks the device for 64.
OxaResult OxaBufferImpl::CopyToHost(const OxaSync& sync, qor_size size, void* dst) {
    if (!dst) return OxaResult::InvalidPointer;
    return m_device->CopyBufferToHost(dst, m_handle, 0, std::min(size, m_size), sync == OxaSync::Blocking);
}

OxaResult OxaBufferImpl::CopyFromHost(const OxaSync& sync, qor_size size, const void* src) {
    if (!src) return OxaResult::InvalidPointer;
    return m_device->CopyBufferFromHost(m_handle, 0, src, std::min(size, m_size), sync == OxaSync::Blocking);
}

OxaResult OxaBufferImpl::Lock(const OxaLock& lock, void** ptr) {
    if (!ptr) return OxaResult::InvalidPointer;
    if (m_shadow) return OxaResult::Fail;
    // Without Read these bytes stay uninitialized, yet Unlock uploads all m_size of them, so a
    // write-only caller must fill the whole range.
    m_shadow.reset(new (std::nothrow) oxa_uint8[m_size]);
    if (!m_shadow) return OxaResult::OutOfMemory;
    if (HasBits(lock, OxaLock::Read)) {
        const OxaResult copied = CopyToHost(OxaSync::Blocking, m_size, m_shadow.get());
        if (copied != OxaResult::Ok) {
            // Dropping the shadow marks the buffer as unlocked; otherwise the next Lock would give
            // Fail.
            m_shadow.reset();
            *ptr = nullptr;
            return copied;
        }
    }
    m_lockMode = lock;
    *ptr = m_shadow.get();
    return OxaResult::Ok;
}

OxaResult OxaBufferImpl::Unlock() {
    if (!m_shadow) return OxaResult::Fail;
    OxaResult result = OxaResult::Ok;
    if (HasBits(m_lockMode, OxaLock::Write)) result = CopyFromHost(OxaSync::Blocking, m_size, m_shadow.get());
    // Freed even when the upload failed: the buffer can be locked again, but the host's changes
    // are gone.
    m_shadow.reset();
    return result;
}

OxaResult OxaBufferImpl::Zero() {
    const oxa_uint8 zero = 0;
    return Fill(0, m_size, &zero, 1);
}

OxaResult OxaBufferImpl::Fill(qor_size offset, qor_size size, const void* pattern, qor_size patternSize) {
    if (!pattern) return OxaResult::InvalidPointer;
    return m_device->FillBuffer(m_handle, offset, size, pattern, patternSize);
}

OxaResult OxaBufferImpl::Copy(OxaBuffer* dst) {
    if (!dst) return OxaResult::InvalidPointer;
    return CopyRegion(0, std::min(m_size, dst->GetSize()), dst, 0);
}

OxaResult OxaBufferImpl::CopyRegion(qor_size srcOffset, qor_size size, OxaBuffer* dst, qor_size dstOffset) {
    if (!dst) return OxaResult::InvalidPointer;
    const qor_size dstSize = dst->GetSize();
    // Comparing with the remaining room avoids a sum that could overflow: with m_size 100,
    // srcOffset 90 and size 20, 20 > 10 is refused.
    if (dstOffset > dstSize || size > dstSize - dstOffset || srcOffset > m_size || size > m_size - srcOffset)
        return OxaResult::InvalidArgument;
    return m_device->CopyBuffer(static_cast<OxaBufferImpl*>(dst)->GetNative(), dstOffset, m_handle, srcOffset, size);
}

OxaBuffer* OxaBufferImpl::Clone(const OxaMemoryFlags& flags) {
    OxaBuffer* clone = nullptr;
    if (m_device->AllocBuffer(flags, m_size, &clone) != OxaResult::Ok) return nullptr;
    if (Copy(clone) != OxaResult::Ok) {
        clone->Release();
        return nullptr;
    }
    return clone;
}

bool OxaBufferImpl::OnLastRelease() {
    m_device->ReleaseBuffer(this);
    return false;
}

}  // namespace oxa
