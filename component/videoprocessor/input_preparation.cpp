// QueryOutput's preparation of a new input for the device: in place, or
// through the component's copy when the device cannot use its planes.
#include "oxa/device_impl.h"
#include "oxa/frame_impl.h"
#include "videoprocessor/component_trace.h"
#include "videoprocessor/video_processor.h"

namespace qor {

namespace {

// False when plane 0 is a window of larger memory, is shared with another
// API, or (progressive only) has padded rows or extra rows.
bool UsableInPlace(QORSurface& surface) {
    QORPlane* plane = surface.GetPlaneByIndex(0);
    if (!plane) return false;
    if (plane->GetOriginX() != 0 || plane->GetOriginY() != 0) return false;
    QORPtr<QORComputePlane> compute = QORQuery<QORComputePlane>(plane);
    if (compute && compute->GetComputeKind() == QOR_COMPUTE_KIND_SHARED) return false;
    if (surface.GetFrameType() != QOR_FRAME_PROGRESSIVE) return true;
    const qor_int32 pixelSize = static_cast<qor_int32>(plane->GetPixelSize());
    return pixelSize > 0 && plane->GetWidth() == plane->GetRowPitch() / pixelSize &&
           plane->GetHeight() == plane->GetRowCount();
}

const oxa::OxaPlaneId kPlaneIds[] = {oxa::OxaPlaneId::PlaneY, oxa::OxaPlaneId::PlaneUV, oxa::OxaPlaneId::PlaneBGRA};

}  // namespace

QOR_RESULT QORVideoProcessorImpl::ConvertInput(QORSurface* pSurfaceIn) {
    QORPtr<QORSurfaceEx> surface = QORQuery<QORSurfaceEx>(pSurfaceIn);
    const QOR_RESULT r = surface ? surface->Convert(m_deviceMemoryType) : QOR_NO_INTERFACE;
    if (r != QOR_OK) QOR_VP_TRACE_RESULT(r, L"pSurfaceIn->Convert(m_deviceMemoryType)");
    return r;
}

QOR_RESULT QORVideoProcessorImpl::PreInitInput(QORSurface* pSurfaceIn) {
    // Until this input is ready, no entry may run on the previous one.
    m_pCurrentSurfaceIn.Reset();
    if (UsableInPlace(*pSurfaceIn)) {
        const QOR_RESULT r = ConvertInput(pSurfaceIn);
        if (r == QOR_OK) m_pCurrentSurfaceIn = QORPtr<QORSurface>(pSurfaceIn);
        return r;
    }
    if (!m_tmpInputSurface) {
        const QOR_RESULT r = AllocTemporarySurface(
            m_formatIn, m_widthIn, m_heightIn, m_tmpInputSurface,
            L"m_pContext->AllocSurface(m_deviceMemoryType, m_formatIn, m_widthIn, m_heightIn, &m_tmpInputSurface)");
        if (r != QOR_OK) return r;
    }
    // The copy holds this input, fields and all.
    m_tmpInputSurface->SetFrameType(pSurfaceIn->GetFrameType());
    const QOR_RESULT converted = ConvertInput(pSurfaceIn);
    if (converted != QOR_OK) return converted;
    oxa::OxaFrameImpl frameIn;
    oxa::OxaFrameImpl frameInCopy;
    if (m_pOxaDevice->InitFrame(&frameIn, pSurfaceIn) != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaDevice->InitFrame(&frameIn, frameToProcess.pSurfaceIn) == OxaResult::Ok");
        return QOR_FAIL;
    }
    if (m_pOxaDevice->InitFrame(&frameInCopy, m_tmpInputSurface.Get()) != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaDevice->InitFrame(&frameInCopy, m_tmpInputSurface) == OxaResult::Ok");
        return QOR_FAIL;
    }
    if (!frameIn.HasSameMeta(&frameInCopy)) {
        QOR_VP_TRACE_ASSERTION(L"frameIn.HasSameMeta(&frameInCopy)");
        return QOR_INVALID_FORMAT;
    }
    for (const oxa::OxaPlaneId id : kPlaneIds) {
        if (!oxa::OxaHasPlane(frameIn.GetPlanesSet(), id)) continue;
        oxa::OxaImage* dst = frameInCopy.GetPlane(id);
        if (!dst || frameIn.GetPlane(id)->Copy(dst) != oxa::OxaResult::Ok) {
            QOR_VP_TRACE_ASSERTION(L"frameIn.GetPlane(id)->Copy(frameInCopy.GetPlane(id)) == OxaResult::Ok");
            return QOR_FAIL;
        }
    }
    m_pCurrentSurfaceIn = m_tmpInputSurface;
    return QOR_OK;
}

}  // namespace qor
