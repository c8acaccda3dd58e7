/*
 * Covers the component's life and the plain parts of its host interface: reference counting,
 * interface lookup, names, observers and the stream signals. Construction sets the context and
 * builds the processing objects on it; destruction goes through Shutdown. SignalEndOfInput and
 * DiscardQueued change state under m_sync, the same lock that SubmitInput and QueryOutput hold
 * while they work on the queue.
 */
#include "videoprocessor/video_processor.h"

#include "oxa/device_impl.h"
#include "oxa/processor_impl.h"
#include "qor/runtime.h"
#include "videoprocessor/component_trace.h"

namespace qor {

// The context is set in the initializer list because CreateProcessing hands it to the device.
QORVideoProcessorImpl::QORVideoProcessorImpl(QORContext* context)
    : m_instanceName(L"QORVideoProcessor"), m_pContext(QORQuery<QORContextEx>(context)) {
    CreateProcessing();
}

QORVideoProcessorImpl::~QORVideoProcessorImpl() { Shutdown(); }

void QORVideoProcessorImpl::SetInstanceName(const wchar_t* name) {
    if (!name) {
        QOR_VP_TRACE_ASSERTION(L"name != NULL");
        return;
    }
    // The wide name and its UTF-8 copy change together; a null name leaves both as they were.
    m_instanceName = name;
    m_instanceNameUtf8 = qor_from_unicode_to_utf8(name);
}

qor_uint32 QORVideoProcessorImpl::Acquire() { return static_cast<qor_uint32>(qor_atomic_inc(&m_refCount)); }

qor_uint32 QORVideoProcessorImpl::Release() {
    const qor_int32 n = qor_atomic_dec(&m_refCount);
    if (n == 0) delete this;
    // Returns the local count, as the object and its m_refCount are gone once it has reached 0.
    return static_cast<qor_uint32>(n);
}

// Each cast selects one base before the pointer becomes void*. With several bases these addresses
// can differ, so a single cast of this would not serve them all. An unknown id leaves *out
// unwritten.
QOR_RESULT QORVideoProcessorImpl::QueryInterface(const QORGuid& id, void** out) {
    if (!out) return QOR_INVALID_POINTER;
    void* found = nullptr;
    if (id == QORInterface::IID())
        found = static_cast<QORInterface*>(this);
    else if (id == QORComponent::IID())
        found = static_cast<QORComponent*>(this);
    else if (id == QORVideoProcessorCaps::IID())
        found = static_cast<QORVideoProcessorCaps*>(this);
    else if (id == QORVideoProcessorCapsPrivate::IID())
        found = static_cast<QORVideoProcessorCapsPrivate*>(this);
    else if (id == QORPropertyStorageEx::IID())
        found = static_cast<QORPropertyStorageEx*>(this);
    else if (id == QORPropertyStorage::IID())  // the Ex interface does not extend it here
        found = static_cast<QORPropertyStorage*>(this);
    else if (id == QORComponentPrivate::IID())
        found = static_cast<QORComponentPrivate*>(this);
    if (!found) return QOR_NO_INTERFACE;
    // The caller receives a reference of its own and has to release it.
    Acquire();
    *out = found;
    return QOR_OK;
}

QOR_RESULT QORVideoProcessorImpl::Clear() { return QOR_NOT_IMPLEMENTED; }

QOR_RESULT QORVideoProcessorImpl::AddTo(QORPropertyStorage*, bool) { return QOR_NOT_IMPLEMENTED; }

QOR_RESULT QORVideoProcessorImpl::CopyTo(QORPropertyStorage*, bool) { return QOR_NOT_IMPLEMENTED; }

QOR_RESULT QORVideoProcessorImpl::AddObserver(QORPropertyStorageObserver* observer) {
    // The qualified name reaches the base implementation; a plain call would come back to this
    // method.
    return QORObservableImpl::AddObserver(observer);
}

QOR_RESULT QORVideoProcessorImpl::RemoveObserver(QORPropertyStorageObserver* observer) {
    return QORObservableImpl::RemoveObserver(observer);
}

// Leaves the queue alone: QueryOutput still delivers the waiting entries and answers
// QOR_END_OF_STREAM once none are left. The next SubmitInput resets the flag.
QOR_RESULT QORVideoProcessorImpl::SignalEndOfInput() {
    QORLock lock(m_sync);
    m_endOfInput = true;
    return QOR_OK;
}

QOR_RESULT QORVideoProcessorImpl::DiscardQueued() {
    QORLock lock(m_sync);
    DropQueuedWork();
    return QOR_OK;
}

QORContext* QORVideoProcessorImpl::GetContext() { return m_pContext.Get(); }

QOR_RESULT QORVideoProcessorImpl::SetOutputAllocator(QORDataAllocatorCB* allocator) {
    // Setting the current allocator again changes nothing, and null removes it.
    if (allocator != m_pDataAllocatorCB.Get()) m_pDataAllocatorCB = QORPtr<QORDataAllocatorCB>(allocator);
    return QOR_OK;
}

qor_uint32 QORVideoProcessorImpl::RefCount() { return static_cast<qor_uint32>(m_refCount); }

QOR_RESULT QORVideoProcessorImpl::ReleaseObject(QORInterface* p) {
    if (p) p->Release();
    return QOR_OK;
}

}  // namespace qor
