// The surfaces of QueryOutput: the component's temporary surfaces, the
// output's allocation, and the way back into the application's memory type.
#include "videoprocessor/component_trace.h"
#include "videoprocessor/video_processor.h"

namespace qor {

// The call parameter is only the text for the trace, so that each caller's failure can be told
// apart. A missing context is traced the same way, as QOR_NO_DEVICE.
QOR_RESULT QORVideoProcessorImpl::AllocTemporarySurface(QOR_SURFACE_FORMAT format, qor_int32 width,
                                                        qor_int32 height, QORPtr<QORSurface>& surface,
                                                        const wchar_t* call) {
    const QOR_RESULT r =
        m_pContext ? m_pContext->AllocSurface(m_deviceMemoryType, format, width, height, &surface) : QOR_NO_DEVICE;
    if (r != QOR_OK) QOR_VP_TRACE_RESULT(r, call);
    return r;
}

// The host's allocator, when set, takes the place of the surface pool. On success the caller owns
// the reference handed over by Detach; on failure out is not written.
QOR_RESULT QORVideoProcessorImpl::AllocOutputSurface(qor_int64 pts, qor_int64 duration, QOR_FRAME_TYPE /*type*/,
                                                     QORSurface** out) {
    QORPtr<QORSurface> pSurface;
    if (m_pDataAllocatorCB) {
        const QOR_RESULT r = m_pDataAllocatorCB->AllocSurface(m_outputMemoryType, m_formatOut, m_widthOut,
                                                              m_heightOut, 0, 0, &pSurface);
        if (r != QOR_OK) {
            QOR_VP_TRACE_RESULT(r, L"m_pDataAllocatorCB->AllocSurface(m_outputMemoryType, m_formatOut, m_widthOut, "
                                   L"m_heightOut, 0, 0, &pSurface)");
            return r;
        }
    } else {
        // Shutdown drops the pool, so a call after it without a host allocator ends in
        // QOR_NOT_INITIALIZED.
        const QOR_RESULT r = m_pSurfacePool ? m_pSurfacePool->AcquireSurface(&pSurface) : QOR_NOT_INITIALIZED;
        if (r != QOR_OK) {
            QOR_VP_TRACE_RESULT(r, L"m_pSurfacePool->AcquireSurface(&pSurface)");
            return r;
        }
    }
    // Catches an allocator or pool that reports success but delivers no surface, before the
    // pointer is used.
    if (!pSurface) return QOR_FAIL;
    pSurface->SetPts(pts);
    pSurface->SetDuration(duration);
    // The output is marked progressive whatever frame type the caller passes.
    pSurface->SetFrameType(QOR_FRAME_PROGRESSIVE);
    *out = pSurface.Detach();
    return QOR_OK;
}

// With inPlace the result is already in pSurfaceOut, which only has to become usable in the
// application's memory type. Otherwise the result lies in m_tmpOutputSurface and is copied into
// pSurfaceOut.
QOR_RESULT QORVideoProcessorImpl::ConvertOutput(QORSurface* pSurfaceOut, bool inPlace) {
    if (inPlace) {
        QORPtr<QORSurfaceEx> surface = QORQuery<QORSurfaceEx>(pSurfaceOut);
        const QOR_RESULT r = surface ? surface->Interop(m_outputMemoryType) : QOR_NO_INTERFACE;
        if (r != QOR_OK) QOR_VP_TRACE_RESULT(r, L"QORSurfaceExPtr(pSurfaceOut)->Interop(m_outputMemoryType)");
        return r;
    }
    QORPtr<QORSurfaceEx> tmp = QORQuery<QORSurfaceEx>(m_tmpOutputSurface.Get());
    // Copies the whole output area, from origin to origin. A temporary surface without the
    // QORSurfaceEx interface gives QOR_NO_INTERFACE, traced like a failed copy.
    const QOR_RESULT r = tmp ? tmp->CopySurfaceRegion(pSurfaceOut, 0, 0, 0, 0, m_widthOut, m_heightOut)
                             : QOR_NO_INTERFACE;
    if (r != QOR_OK)
        QOR_VP_TRACE_RESULT(r, L"QORSurfaceExPtr(m_tmpOutputSurface)->CopySurfaceRegion(pSurfaceOut, 0, 0, 0, 0, "
                               L"m_widthOut, m_heightOut)");
    return r;
}

}  // namespace qor
