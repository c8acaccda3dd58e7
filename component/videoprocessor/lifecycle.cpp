// Shutdown and Restart: back to the created state.
#include "videoprocessor/video_processor.h"

namespace qor {

void QORVideoProcessorImpl::DropQueuedWork() { m_frameQueue.clear(); }

QOR_RESULT QORVideoProcessorImpl::Shutdown() {
    // Held only until Shutdown returns, so Restart no longer holds it when Init takes the same
    // lock.
    QORLock lock(m_sync);
    DropQueuedWork();
    SetPerformanceMonitor(nullptr);
    m_pSurfacePool.Reset();
    m_pCurrentSurfaceIn.Reset();
    m_tmpInputSurface.Reset();
    m_tmpOutputSurface.Reset();
    return QOR_OK;
}

// Shutdown leaves m_formatIn alone, so Init gets the previous input format again.
QOR_RESULT QORVideoProcessorImpl::Restart(qor_int32 width, qor_int32 height) {
    Shutdown();
    return Init(m_formatIn, width, height);
}

}  // namespace qor
