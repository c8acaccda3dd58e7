/*
 * Fills a frame from a surface without copying pixels. InitFrame checks the surface, stores
 * format, field order and size in the frame, then wraps the planes as attached images: two for
 * NV12, one for BGRA.
 */
#include "oxa/device_impl.h"
#include "oxa/device_trace.h"
#include "oxa/frame_impl.h"
#include "oxa/perf_scope.h"

namespace oxa {

namespace {

OxaFrameType FrameTypeOf(qor::QOR_FRAME_TYPE type) {
    switch (type) {
        case qor::QOR_FRAME_PROGRESSIVE: return OxaFrameType::Progressive;
        // Lines count from 0, so the even lines form the top field.
        case qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST: return OxaFrameType::InterlacedTopFieldFirst;
        case qor::QOR_FRAME_INTERLEAVED_ODD_FIRST: return OxaFrameType::InterlacedBottomFieldFirst;
    }
    return OxaFrameType::Unknown;
}

}  // namespace

OxaResult OxaDeviceImpl::InitFrame(OxaFrameImpl* frame, qor::QORSurface* pSurface) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::InitFrame));
    if (!frame || !pSurface) return OxaResult::InvalidPointer;
    if (pSurface->GetMemoryType() != m_memoryType) {
        OXA_DEVICE_ASSERT(L"pSurface->GetMemoryType() == m_memoryType");
        return OxaResult::Fail;
    }
    const qor::QOR_SURFACE_FORMAT format = pSurface->GetFormat();
    // Tested before SetMeta, so a rejected surface leaves the frame unchanged.
    if (format != qor::QOR_SURFACE_NV12 && format != qor::QOR_SURFACE_BGRA) return OxaResult::Fail;
    qor::QORPlane* first = pSurface->GetPlaneByIndex(0);
    // Plane 0 is the luma plane for NV12, so the frame gets the full picture size, not that of the
    // smaller chroma plane.
    frame->SetMeta(OxaFrameFormat{format}, FrameTypeOf(pSurface->GetFrameType()), first ? first->GetWidth() : 0,
                   first ? first->GetHeight() : 0);
    // A plane that cannot be wrapped or does not fit its descriptor stays
    // missing from the planes set.
    const auto attach = [&](oxa_uint32 index, const OxaPlaneId& id) {
        OxaImageImpl* image = nullptr;
        if (AttachSurfacePlane(pSurface, index, &image) != OxaResult::Ok) return;
        frame->AttachPlaneInternal(id, image);
        // Gives back the reference from AttachSurfacePlane; the frame must hold its own by now.
        image->Release();
    };
    if (format == qor::QOR_SURFACE_NV12) {
        attach(0, OxaPlaneId::PlaneY);
        attach(1, OxaPlaneId::PlaneUV);
    } else {
        attach(0, OxaPlaneId::PlaneBGRA);
    }
    return OxaResult::Ok;
}

}  // namespace oxa
