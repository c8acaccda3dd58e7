/*
 * Prepares input surfaces and gives access to surface pixels as plane views. The plane getters
 * check the format, then move the surface to host memory, and take the plane pointers last, since
 * those must be addressable by the CPU. The views point into the surface's own memory, so they are
 * of use only while the surface lives and stays where it is.
 */
#include "surface_frames.h"

#include "tool_error.h"

namespace pixmill_run {

using namespace qor;

namespace {

PlaneBytes HostPlane(QORSurface* surface, qor_uint32 index, const std::string& what) {
    QORPlane* plane = surface->GetPlaneByIndex(index);
    if (!plane || !plane->GetNative()) throw ToolError(what + " surface has no pixels");
    // Row bytes cover the picture alone: 960 chroma pairs of 2 bytes give 1920. The pitch, which
    // may be larger, is passed on separately.
    return PlaneBytes{static_cast<std::uint8_t*>(plane->GetNative()),
                      plane->GetWidth() * static_cast<int>(plane->GetPixelSize()), plane->GetHeight(),
                      plane->GetRowPitch()};
}

// Makes the surface's pixels readable in host memory.
void MoveToHost(QORSurface* surface, const std::string& what) {
    if (!QORIsComputeMemory(surface->GetMemoryType())) return;
    QORPtr<QORSurfaceEx> ex = QORQuery<QORSurfaceEx>(surface);
    if (!ex || ex->Convert(QOR_MEMORY_SYSTEM) != QOR_OK)
        throw ToolError("could not move " + what + " surface to host memory");
}

void CheckFormat(QORSurface* surface, QOR_SURFACE_FORMAT format, const char* name) {
    if (surface->GetFormat() != format)
        throw ToolError(std::string("the component returned a surface that is not ") + name);
}

}  // namespace

QORPtr<QORSurface> AllocInputSurface(QORContext* context, const Y4mFormat& format) {
    QORPtr<QORSurface> surface;
    const QOR_RESULT result =
        context->AllocSurface(QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, format.width, format.height, &surface);
    if (result != QOR_OK)
        throw ToolError("could not allocate a " + std::to_string(format.width) + "x" +
                        std::to_string(format.height) + " NV12 surface (" +
                        qor_from_unicode_to_utf8(QORGetResultText(result)) + ")");
    return surface;
}

void SetInputTiming(QORSurface* surface, const Y4mFormat& format, qor_int64 pts, qor_int64 duration) {
    surface->SetPts(pts);
    surface->SetDuration(duration);
    switch (format.interlace) {
        case Y4mInterlace::Progressive: surface->SetFrameType(QOR_FRAME_PROGRESSIVE); break;
        // Top first maps to even first because rows count from 0: the top field holds rows 0, 2, 4
        // and so on.
        case Y4mInterlace::TopFirst: surface->SetFrameType(QOR_FRAME_INTERLEAVED_EVEN_FIRST); break;
        case Y4mInterlace::BottomFirst: surface->SetFrameType(QOR_FRAME_INTERLEAVED_ODD_FIRST); break;
    }
}

void GetSurfaceSize(QORSurface* surface, int* width, int* height) {
    QORPlane* plane = surface->GetPlaneByIndex(0);
    if (!plane) throw ToolError("the component returned a surface without planes");
    *width = plane->GetWidth();
    *height = plane->GetHeight();
}

void GetNV12Planes(QORSurface* surface, const char* what, PlaneBytes* y, PlaneBytes* uv) {
    CheckFormat(surface, QOR_SURFACE_NV12, "NV12");
    MoveToHost(surface, what);
    *y = HostPlane(surface, 0, what);
    *uv = HostPlane(surface, 1, what);
    // Integer halves let a surface lack the odd last column or row: for a 5x5 luma plane 5 / 2 is
    // 2, so chroma of 4 bytes by 2 rows passes. The first two tests refuse an empty chroma plane
    // even where a luma half is 0.
    if (uv->rowBytes < 2 || uv->rows < 1 || uv->rowBytes / 2 < y->rowBytes / 2 || uv->rows < y->rows / 2)
        throw ToolError("the component returned an NV12 surface with a broken chroma plane");
}

PlaneBytes GetBGRAPlane(QORSurface* surface) {
    CheckFormat(surface, QOR_SURFACE_BGRA, "BGRA");
    MoveToHost(surface, "an output");
    return HostPlane(surface, 0, "an output");
}

}  // namespace pixmill_run
