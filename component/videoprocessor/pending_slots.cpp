// Operations that need the features or the root property storage, which this
// build does not create yet. Each keeps the checks that do not need them and
// answers 1 (traced) where it would use them, or 9 (not implemented).
#include "videoprocessor/component_trace.h"
#include "videoprocessor/video_processor.h"

namespace qor {

QOR_RESULT QORVideoProcessorImpl::QueryOutput(QORData**) {
    QORLock lock(m_sync);
    if (m_frameQueue.empty()) return m_endOfInput ? QOR_END_OF_STREAM : QOR_NEED_MORE_INPUT;
    m_frameQueue.pop_front();
    QOR_VP_TRACE_ASSERTION(L"m_pOxaProcessor != NULL");
    return QOR_FAIL;
}

}  // namespace qor
