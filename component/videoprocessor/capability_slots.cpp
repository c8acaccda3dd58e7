// The component's capability interface: each call makes a new object.
#include <new>

#include "videoprocessor/video_processor.h"
#include "videoprocessor/video_processor_caps.h"

namespace qor {

namespace {

// Hands a new object to out with one reference.
template <class I, class T>
QOR_RESULT HandOut(T* object, I** out) {
    if (!object) return QOR_OUT_OF_MEMORY;
    object->Acquire();
    *out = object;
    return QOR_OK;
}

}  // namespace

qor_int32 QORVideoProcessorImpl::GetAccelerationKind() { return -1; }

QOR_RESULT QORVideoProcessorImpl::GetInputCapabilities(QORIOCaps** out) {
    if (!out) return QOR_INVALID_ARGUMENT;
    return HandOut(new (std::nothrow) VideoProcessorInputCapsImpl(static_cast<QORComponent*>(this)), out);
}

QOR_RESULT QORVideoProcessorImpl::GetOutputCapabilities(QORIOCaps** out) {
    if (!out) return QOR_INVALID_ARGUMENT;
    return HandOut(new (std::nothrow) VideoProcessorOutputCapsImpl(static_cast<QORComponent*>(this)), out);
}

QOR_RESULT QORVideoProcessorImpl::GetFeatureCapabilities(QORVideoProcessorFeaturesCaps** out) {
    if (!out) return QOR_INVALID_ARGUMENT;
    return HandOut(new (std::nothrow) QORVideoProcessorFeaturesCapsImpl(m_pContext.Get()), out);
}

}  // namespace qor
