// Operations that need the features or the root property storage, which this
// build does not create yet. Each keeps the checks that do not need them and
// answers 1 (traced) where it would use them, or 9 (not implemented).
#include "videoprocessor/component_trace.h"
#include "videoprocessor/video_processor.h"

namespace qor {

QOR_RESULT QORVideoProcessorImpl::Init(QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height) {
    if (format != QOR_SURFACE_NV12) {
        QOR_VP_TRACE_ASSERTION(L"Invalid input format. Expected QOR_SURFACE_NV12");
        return QOR_INVALID_FORMAT;
    }
    QORLock lock(m_sync);
    m_widthIn = width;
    m_heightIn = height;
    m_formatIn = format;
    m_widthOut = m_heightOut = 0;
    m_formatOut = QOR_SURFACE_UNKNOWN;
    m_endOfInput = false;
    if (!m_pFeature) {
        QOR_VP_TRACE_ASSERTION(L"m_pFeature != NULL");
        return QOR_FAIL;
    }
    return QOR_NOT_IMPLEMENTED;
}

QOR_RESULT QORVideoProcessorImpl::OptimizeComponent(QORComponentOptimizationCallback*) {
    QOR_VP_TRACE_ASSERTION(L"pOxaDevice != NULL");
    return QOR_FAIL;
}

QOR_RESULT QORVideoProcessorImpl::SubmitInput(QORData*) {
    if (!m_pOxaProcessor) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaProcessor != NULL");
        return QOR_FAIL;
    }
    return QOR_NOT_IMPLEMENTED;
}

QOR_RESULT QORVideoProcessorImpl::QueryOutput(QORData**) {
    QORLock lock(m_sync);
    if (m_frameQueue.empty()) return m_endOfInput ? QOR_END_OF_STREAM : QOR_NEED_MORE_INPUT;
    m_frameQueue.pop_front();
    QOR_VP_TRACE_ASSERTION(L"m_pOxaProcessor != NULL");
    return QOR_FAIL;
}

QOR_RESULT QORVideoProcessorImpl::SetProperty(const wchar_t*, QORVariantStruct) { return QOR_NOT_IMPLEMENTED; }

QOR_RESULT QORVideoProcessorImpl::GetProperty(const wchar_t*, QORVariantStruct*) { return QOR_NOT_IMPLEMENTED; }

bool QORVideoProcessorImpl::HasProperty(const wchar_t*) { return false; }

qor_size QORVideoProcessorImpl::GetPropertyCount() { return 0; }

QOR_RESULT QORVideoProcessorImpl::ValidateProperty(const wchar_t*, QORVariantStruct, QORVariantStruct*) {
    return QOR_NOT_IMPLEMENTED;
}

}  // namespace qor
