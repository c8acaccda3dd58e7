/*
 * Builds the limits and feature answers that a host reads from the component. The input and output
 * objects take the same size range and alignment at construction and hold a reference to the
 * component. The feature object picks a Direct3D device from its context, hands it to its own
 * ZTRCapabilityManagerImpl and forwards name look-ups there, so answers that depend on the driver
 * need an Update first. Its reference count starts at 0, and it deletes itself when a Release
 * brings the count back to 0.
 */
#include "videoprocessor/video_processor_caps.h"

namespace qor {

namespace {

// The size and alignment limits of the component's input and output.
void SetComponentLimits(QORIOCapsImpl& caps) {
    caps.SetResolution(256, 1920, 256, 1080);
    caps.SetVertAlign(32);
}

}  // namespace

VideoProcessorIOCapsBase::VideoProcessorIOCapsBase(QORInterface* component) : m_component(component) {}

VideoProcessorInputCapsImpl::VideoProcessorInputCapsImpl(QORInterface* component)
    : VideoProcessorIOCapsBase(component) {
    SetComponentLimits(*this);
}

VideoProcessorOutputCapsImpl::VideoProcessorOutputCapsImpl(QORInterface* component)
    : VideoProcessorIOCapsBase(component) {
    SetComponentLimits(*this);
}

QORVideoProcessorFeaturesCapsImpl::QORVideoProcessorFeaturesCapsImpl(QORContextEx* context)
    : m_context(context), m_manager(std::make_unique<ZTRCapabilityManagerImpl>()) {}

QOR_RESULT QORVideoProcessorFeaturesCapsImpl::Update(qor_int32 width, qor_int32 height, bool interlaced,
                                                     qor_int32 mode) {
    if (!m_context) return QOR_NO_DEVICE;
    const auto w = static_cast<qor_uint32>(width);
    const auto h = static_cast<qor_uint32>(height);
    QORContext* context = m_context.Get();
    // A Direct3D 9 device wins when the context has both kinds. Its result is returned even when
    // it is a failure, without trying Direct3D 11.
    if (void* device = context->GetDX9Device(90)) return m_manager->Update(device, 90, w, h, interlaced, mode);
    if (void* device = context->GetDX11Device(110)) return m_manager->Update(device, 110, w, h, interlaced, mode);
    return QOR_NO_DEVICE;
}

bool QORVideoProcessorFeaturesCapsImpl::HasCapability(const wchar_t* name) { return m_manager->HasCapability(name); }

bool QORVideoProcessorFeaturesCapsImpl::IsCapabilitySupported(const wchar_t* name) {
    return m_manager->IsCapabilitySupported(name);
}

qor_uint32 QORVideoProcessorFeaturesCapsImpl::RefCount() { return static_cast<qor_uint32>(m_refCount); }

qor_uint32 QORVideoProcessorFeaturesCapsImpl::Acquire() {
    return static_cast<qor_uint32>(qor_atomic_inc(&m_refCount));
}

qor_uint32 QORVideoProcessorFeaturesCapsImpl::Release() {
    // The new count is kept in a local because m_refCount is gone once the object has deleted
    // itself.
    const qor_int32 n = qor_atomic_dec(&m_refCount);
    if (n == 0) delete this;
    return static_cast<qor_uint32>(n);
}

QOR_RESULT QORVideoProcessorFeaturesCapsImpl::QueryInterface(const QORGuid& id, void** out) {
    if (!out) return QOR_INVALID_POINTER;
    if (id != QORInterface::IID()) return QOR_NO_INTERFACE;
    Acquire();
    *out = static_cast<QORInterface*>(this);
    return QOR_OK;
}

}  // namespace qor
