// Devices of the stand-in context: presence, Init results and handles.
#include "context/context_impl.h"

#include <memory>

namespace qor {

QOR_RESULT QORCreateContext(const QORContextConfig& config, QORContext** out) {
    if (!out) return QOR_INVALID_POINTER;
    *out = nullptr;
    // The smart pointer owns the context until Detach, so a failed Start cleans it up and the
    // caller keeps the null written above.
    QORPtr<detail::ContextImpl> context(new detail::ContextImpl(config));
    const QOR_RESULT r = context->Start();
    if (r != QOR_OK) return r;
    *out = context.Detach();
    return QOR_OK;
}

namespace detail {

// A ready flag counts only together with its has flag: dx9Ready without hasDX9 leaves the device
// absent.
ContextImpl::ContextImpl(const QORContextConfig& config)
    : m_config(config), m_dx9Ready(config.hasDX9 && config.dx9Ready),
      m_dx11Ready(config.hasDX11 && config.dx11Ready) {}

// Graphics readiness was settled in the constructor, so only OpenCL has work to do here. Its
// failure makes QORCreateContext fail; when it is not ready, InitOpenCL can still be called later.
QOR_RESULT ContextImpl::Start() {
    if (m_config.hasOpenCL && m_config.openCLReady) return InitOpenCL(nullptr);
    return QOR_OK;
}

void* ContextImpl::QueryExtra(const QORGuid& id) {
    // The cast picks the QORContext base before the pointer becomes void*, since the receiver will
    // turn it back into exactly that type.
    if (id == QORContext::IID()) return static_cast<QORContext*>(this);
    return nullptr;
}

// Keeps an absent device from ever answering success: a configured QOR_OK becomes QOR_NO_DEVICE, a
// configured failure passes through.
QOR_RESULT ContextImpl::AbsentDevice(QOR_RESULT configured) const {
    return configured != QOR_OK ? configured : QOR_NO_DEVICE;
}

void* ContextImpl::GetDX9Device(qor_int32 version) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return version == 90 && m_dx9Ready ? &m_dx9Token : nullptr;
}

QOR_RESULT ContextImpl::InitDX9(void* device) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_config.hasDX9) return AbsentDevice(m_config.initDX9Result);
    // Null asks for the context's own device. A foreign pointer is refused before the configured
    // result is looked at, so a bad argument wins over a configured failure.
    if (device && device != &m_dx9Token) return QOR_INVALID_ARGUMENT;
    if (m_config.initDX9Result != QOR_OK) return m_config.initDX9Result;
    m_dx9Ready = true;
    return QOR_OK;
}

void* ContextImpl::GetDX11Device(qor_int32 version) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_dx11Ready) return nullptr;
    if (version == 110) return &m_dx11Token;
    // Without 11.1 this falls through to null, while version 110 still gets its handle.
    if (version == 111 && HasDX11_1()) return &m_dx11_1Token;
    return nullptr;
}

// Version 110 asks for any Direct3D 11 device, 111 for one with 11.1; both
// make the one device, which offers 11.1 when the config says so.
QOR_RESULT ContextImpl::InitDX11(void* device, qor_int32 version) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (version != 110 && version != 111) return QOR_INVALID_ARGUMENT;
    // Asking for 111 on a device without 11.1 is treated like asking for an absent device.
    if (!m_config.hasDX11 || (version == 111 && !HasDX11_1())) return AbsentDevice(m_config.initDX11Result);
    // Either token is accepted for either version, because both stand for the same device.
    if (device && device != &m_dx11Token && device != &m_dx11_1Token) return QOR_INVALID_ARGUMENT;
    if (m_config.initDX11Result != QOR_OK) return m_config.initDX11Result;
    m_dx11Ready = true;
    return QOR_OK;
}

// Needs no lock: m_config is const and the token's address does not change.
void* ContextImpl::GetOpenGLContext() { return m_config.hasOpenGL ? &m_openGLToken : nullptr; }

void* ContextImpl::GetOpenCLContext() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_openCL ? m_openCL->GetClContext() : nullptr;
}

QOR_RESULT ContextImpl::InitOpenCL(void* context) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_config.hasOpenCL) return AbsentDevice(m_config.initOpenCLResult);
    // A repeated call succeeds with null or with the context already in use; another context is
    // refused.
    if (m_openCL) return context && context != m_openCL->GetClContext() ? QOR_INVALID_ARGUMENT : QOR_OK;
    // Only the context's own OpenCL device can be used: a foreign cl_context is refused.
    if (context) return QOR_INVALID_ARGUMENT;
    if (m_config.initOpenCLResult != QOR_OK) return m_config.initOpenCLResult;
    ClDevice* created = nullptr;
    const QOR_RESULT r = ClDevice::Create(QOR_MEMORY_OPENCL, &created);
    if (r != QOR_OK) return r;
    // Set only after Create has succeeded, so a failure leaves the slot empty and a later call can
    // try again.
    m_openCL = QORPtr<ClDevice>(created, false);
    return QOR_OK;
}

// Shared by both interop devices; the caller holds m_mutex and passes the slot to fill. An
// occupied slot is reported first, then a missing prerequisite, then the configured failure, and
// the slot changes only on success.
QOR_RESULT ContextImpl::InitComputeDevice(bool graphicsReady, QOR_RESULT configured, QOR_MEMORY_TYPE memoryType,
                                          QORPtr<ClDevice>& slot) {
    if (slot) return QOR_ALREADY_INITIALIZED;
    if (!graphicsReady || !m_config.hasOpenCL) return AbsentDevice(configured);
    if (configured != QOR_OK) return configured;
    ClDevice* created = nullptr;
    const QOR_RESULT r = ClDevice::Create(memoryType, &created);
    if (r != QOR_OK) return r;
    slot = QORPtr<ClDevice>(created, false);
    return QOR_OK;
}

QOR_RESULT ContextImpl::InitDX9ComputeDevice() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return InitComputeDevice(m_dx9Ready, m_config.initDX9ComputeResult, QOR_MEMORY_DX9_COMPUTE, m_dx9Compute);
}

QOR_RESULT ContextImpl::InitDX11ComputeDevice() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Initialising with version 110 is enough here, provided the config offers 11.1.
    return InitComputeDevice(m_dx11Ready && HasDX11_1(), m_config.initDX11ComputeResult, QOR_MEMORY_DX11_COMPUTE,
                             m_dx11Compute);
}

// Maps a compute memory type to its slot, which may still be empty; other types give null. The
// caller must hold m_mutex while it uses the slot. std::addressof yields the address of the smart
// pointer itself even if its class overloads the & operator.
QORPtr<ClDevice>* ContextImpl::ComputeSlot(QOR_MEMORY_TYPE memoryType) {
    switch (memoryType) {
        case QOR_MEMORY_OPENCL: return std::addressof(m_openCL);
        case QOR_MEMORY_DX9_COMPUTE: return std::addressof(m_dx9Compute);
        case QOR_MEMORY_DX11_COMPUTE: return std::addressof(m_dx11Compute);
        default: return nullptr;
    }
}

QORInterface* ContextImpl::GetDeviceCompute(QOR_MEMORY_TYPE memoryType) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QORPtr<ClDevice>* slot = ComputeSlot(memoryType);
    // An unknown type and a device not yet initialised both answer null; ResolveMemoryType tells
    // them apart.
    return slot && *slot ? static_cast<QORInterface*>(slot->Get()) : nullptr;
}

QOR_RESULT ContextImpl::ResolveMemoryType(QOR_MEMORY_TYPE memoryType, ClDevice** device) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    *device = nullptr;
    // Host memory types are settled in this switch and leave *device null; what remains is either
    // a compute type or unknown.
    switch (memoryType) {
        case QOR_MEMORY_SYSTEM: return QOR_OK;
        case QOR_MEMORY_DX9: return m_dx9Ready ? QOR_OK : QOR_NO_DEVICE;
        case QOR_MEMORY_DX11: return m_dx11Ready ? QOR_OK : QOR_NO_DEVICE;
        case QOR_MEMORY_OPENGL: return m_config.hasOpenGL ? QOR_OK : QOR_NO_DEVICE;
        default: break;
    }
    QORPtr<ClDevice>* slot = ComputeSlot(memoryType);
    if (!slot) return QOR_INVALID_ARGUMENT;
    if (!*slot) return QOR_NO_DEVICE;
    *device = slot->Get();
    return QOR_OK;
}

}  // namespace detail
}  // namespace qor
