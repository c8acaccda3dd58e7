/*
 * Hands out and recycles device buffers and moves data through them. A buffer sits in
 * m_buffersInUse from AllocBuffer until ReleaseBuffer, then in m_freeBuffers, where a later
 * request can find it. ReleaseBuffer notes which side work was still unjoined, and AllocBuffer
 * settles that before the memory is used again. Copies and fills leave both lists alone: they
 * unwrap the native handles and forward to m_pQORDeviceCompute, and a missing device or a refused
 * call is traced and returned as Fail.
 */
#include <algorithm>

#include "oxa/device_impl.h"
#include "oxa/device_trace.h"
#include "oxa/perf_scope.h"
#include "oxa/pointer_list.h"

namespace oxa {

OxaResult OxaDeviceImpl::AllocBuffer(const OxaMemoryFlags&, qor_size size, OxaBuffer** out) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::AllocBuffer));
    if (!out) return OxaResult::InvalidPointer;
    OxaBufferImpl* buffer = nullptr;
    // Only an exact size matches: a request for 1000 bytes does not take a free buffer of 1024.
    // Releases append to the list, so the buffer released earliest is found first.
    const auto pooled = std::find_if(m_freeBuffers.begin(), m_freeBuffers.end(),
                                     [size](OxaBufferImpl* b) { return b->GetSize() == size; });
    if (pooled != m_freeBuffers.end()) {
        // A failed join leaves the buffer in the pool.
        const OxaResult joined = JoinBeforeReuse((*pooled)->ReleasedDuring());
        if (joined != OxaResult::Ok) return joined;
        // The iterator is used again after the join, so JoinBeforeReuse must not add to or remove
        // from m_freeBuffers.
        buffer = *pooled;
        m_freeBuffers.erase(pooled);
    } else {
        OxaBufferHandle* handle = nullptr;
        const OxaResult allocated = AllocBufferInternal(&handle, size);
        if (allocated != OxaResult::Ok) return allocated;
        buffer = new (std::nothrow) OxaBufferImpl(this, handle, size);
        if (!buffer) {
            // No buffer object exists yet to own the handle, so it has to be freed by hand here.
            ReleaseBufferInternal(handle);
            OXA_DEVICE_ASSERT(L"AllocBuffer() - cannot create object");
            return OxaResult::Fail;
        }
    }
    *out = buffer;
    // This reference belongs to the caller; the list below receives the pointer without a further
    // Acquire.
    buffer->Acquire();
    m_buffersInUse.push_back(buffer);
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::AllocBufferInternal(OxaBufferHandle** out, qor_size size) {
    auto handle = std::make_unique<OxaBufferHandle>();
    // A success code with a null pData counts as a failure too, so a handle that leaves this
    // method has memory behind it. On failure the unique_ptr frees the empty handle.
    if (m_pQORContextEx->AllocBuffer(m_memoryType, size, &handle->pData) != qor::QOR_OK || !handle->pData) {
        OXA_DEVICE_ASSERT(L"m_pQORContextEx->AllocBuffer(m_memoryType, size, &(*pData)->pData) == QOR_OK");
        return OxaResult::Fail;
    }
    *out = handle.release();
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::ReleaseBuffer(OxaBuffer* buffer) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::ReleaseBuffer));
    // The cast is unchecked: buffer must be a non-null OxaBufferImpl.
    auto* impl = static_cast<OxaBufferImpl*>(buffer);
    EraseFirst(m_buffersInUse, impl);
    // Commands of unjoined side work may still use this memory. The mark is what AllocBuffer later
    // passes to JoinBeforeReuse, so it must be set before the buffer can be picked from the pool.
    impl->SetReleasedDuring(UnjoinedSideWork());
    m_freeBuffers.push_back(impl);
    return OxaResult::Ok;
}

// Really gives the memory back, unlike ReleaseBuffer. The handle is deleted and must not be used
// again.
OxaResult OxaDeviceImpl::ReleaseBufferInternal(OxaBufferHandle* handle) {
    if (handle->pData) handle->pData->Release();
    delete handle;
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::CopyBuffer(OxaBufferHandle* pDestBuffer, qor_size dstOffset, OxaBufferHandle* pSourceBuffer,
                                    qor_size srcOffset, qor_size size) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::CopyBuffer));
    // The null test comes first and short-circuits, so without a compute device neither handle is
    // touched. The other copies and the fill rely on the same order.
    if (!m_pQORDeviceCompute ||
        m_pQORDeviceCompute->CopyBuffer(pDestBuffer->pData->GetNative(), dstOffset, pSourceBuffer->pData->GetNative(),
                                        srcOffset, size) != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"m_pQORDeviceCompute->CopyBuffer(pDestBuffer->GetNative(), dstOffset, "
                          L"pSourceBuffer->GetNative(), srcOffset, size) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

// The blocking flag is passed on unchanged; this method does no waiting of its own.
OxaResult OxaDeviceImpl::CopyBufferToHost(void* pDest, OxaBufferHandle* pSourceBuffer, qor_size srcOffset,
                                          qor_size size, bool blocking) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::CopyBufferToHost));
    if (!m_pQORDeviceCompute ||
        m_pQORDeviceCompute->CopyBufferToHost(pDest, pSourceBuffer->pData->GetNative(), srcOffset, size, blocking) !=
            qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"m_pQORDeviceCompute->CopyBufferToHost(pDest, pSourceBuffer->GetNative(), srcOffset, "
                          L"size, blocking) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::CopyBufferFromHost(OxaBufferHandle* pDestBuffer, qor_size dstOffset, const void* pSource,
                                            qor_size size, bool blocking) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::CopyBufferFromHost));
    if (!m_pQORDeviceCompute ||
        m_pQORDeviceCompute->CopyBufferFromHost(pDestBuffer->pData->GetNative(), dstOffset, pSource, size,
                                                blocking) != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"m_pQORDeviceCompute->CopyBufferFromHost(pDestBuffer->GetNative(), dstOffset, pSource, "
                          L"size, blocking) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

// The pattern is untyped, so patternSize alone tells the compute device how many bytes to read
// from pSourcePattern.
OxaResult OxaDeviceImpl::FillBuffer(OxaBufferHandle* pDestBuffer, qor_size dstOffset, qor_size dstSize,
                                    const void* pSourcePattern, qor_size patternSize) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::FillBuffer));
    if (!m_pQORDeviceCompute ||
        m_pQORDeviceCompute->FillBuffer(pDestBuffer->pData->GetNative(), dstOffset, dstSize, pSourcePattern,
                                        patternSize) != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"m_pQORDeviceCompute->FillBuffer(pDestBuffer->GetNative(), dstOffset, dstSize, "
                          L"pSourcePattern, patternSize) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
