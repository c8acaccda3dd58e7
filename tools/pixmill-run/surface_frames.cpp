#include "surface_frames.h"

#include <algorithm>
#include <cstring>

#include "tool_error.h"

namespace pixmill_run {

using namespace qor;

namespace {

struct PlaneView {
    std::uint8_t* bytes;
    int width;  // pixels
    int height;
    int pitch;
};

PlaneView HostPlane(QORSurface* surface, qor_uint32 index) {
    QORPlane* plane = surface->GetPlaneByIndex(index);
    if (!plane || !plane->GetNative()) throw ToolError("the component returned a surface without pixels");
    return PlaneView{static_cast<std::uint8_t*>(plane->GetNative()), plane->GetWidth(), plane->GetHeight(),
                     plane->GetRowPitch()};
}

// Makes the surface's pixels readable in host memory.
void MoveToHost(QORSurface* surface) {
    if (!QORIsComputeMemory(surface->GetMemoryType())) return;
    QORPtr<QORSurfaceEx> ex = QORQuery<QORSurfaceEx>(surface);
    if (!ex || ex->Convert(QOR_MEMORY_SYSTEM) != QOR_OK)
        throw ToolError("could not move an output surface to host memory");
}

void CheckFormat(QORSurface* surface, QOR_SURFACE_FORMAT format, const char* name) {
    if (surface->GetFormat() != format)
        throw ToolError(std::string("the component returned a surface that is not ") + name);
}

}  // namespace

QORPtr<QORSurface> MakeInputSurface(QORContext* context, const Y4mFormat& format, const Yuv420Frame& frame,
                                    qor_int64 pts, qor_int64 duration) {
    QORPtr<QORSurface> surface;
    const QOR_RESULT result =
        context->AllocSurface(QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, format.width, format.height, &surface);
    if (result != QOR_OK)
        throw ToolError("could not allocate a " + std::to_string(format.width) + "x" +
                        std::to_string(format.height) + " NV12 surface (" +
                        qor_from_unicode_to_utf8(QORGetResultText(result)) + ")");
    const PlaneView y = HostPlane(surface.Get(), 0);
    for (int row = 0; row < format.height; ++row)
        std::memcpy(y.bytes + static_cast<std::size_t>(row) * y.pitch,
                    frame.y.data() + static_cast<std::size_t>(row) * format.width, format.width);
    const PlaneView uv = HostPlane(surface.Get(), 1);
    const int chromaWidth = format.ChromaWidth();
    for (int row = 0; row < uv.height; ++row) {
        std::uint8_t* out = uv.bytes + static_cast<std::size_t>(row) * uv.pitch;
        const std::size_t in = static_cast<std::size_t>(row) * chromaWidth;
        for (int x = 0; x < uv.width; ++x) {
            out[2 * x] = frame.u[in + x];
            out[2 * x + 1] = frame.v[in + x];
        }
    }
    surface->SetPts(pts);
    surface->SetDuration(duration);
    switch (format.interlace) {
        case Y4mInterlace::Progressive: surface->SetFrameType(QOR_FRAME_PROGRESSIVE); break;
        case Y4mInterlace::TopFirst: surface->SetFrameType(QOR_FRAME_INTERLEAVED_EVEN_FIRST); break;
        case Y4mInterlace::BottomFirst: surface->SetFrameType(QOR_FRAME_INTERLEAVED_ODD_FIRST); break;
    }
    return surface;
}

void GetSurfaceSize(QORSurface* surface, int* width, int* height) {
    QORPlane* plane = surface->GetPlaneByIndex(0);
    if (!plane) throw ToolError("the component returned a surface without planes");
    *width = plane->GetWidth();
    *height = plane->GetHeight();
}

void ReadNV12Surface(QORSurface* surface, Yuv420Frame* frame) {
    CheckFormat(surface, QOR_SURFACE_NV12, "NV12");
    MoveToHost(surface);
    const PlaneView y = HostPlane(surface, 0);
    const PlaneView uv = HostPlane(surface, 1);
    const int chromaWidth = (y.width + 1) / 2, chromaHeight = (y.height + 1) / 2;
    if (uv.width < 1 || uv.height < 1 || uv.width < y.width / 2 || uv.height < y.height / 2)
        throw ToolError("the component returned an NV12 surface with a broken chroma plane");
    frame->y.resize(static_cast<std::size_t>(y.width) * y.height);
    frame->u.resize(static_cast<std::size_t>(chromaWidth) * chromaHeight);
    frame->v.resize(frame->u.size());
    for (int row = 0; row < y.height; ++row)
        std::memcpy(frame->y.data() + static_cast<std::size_t>(row) * y.width,
                    y.bytes + static_cast<std::size_t>(row) * y.pitch, y.width);
    // Columns and rows past the chroma plane repeat its last ones.
    const int inside = std::min(chromaWidth, uv.width);
    for (int row = 0; row < chromaHeight; ++row) {
        const std::uint8_t* in = uv.bytes + static_cast<std::size_t>(std::min(row, uv.height - 1)) * uv.pitch;
        std::uint8_t* u = frame->u.data() + static_cast<std::size_t>(row) * chromaWidth;
        std::uint8_t* v = frame->v.data() + static_cast<std::size_t>(row) * chromaWidth;
        for (int x = 0; x < inside; ++x) {
            u[x] = in[2 * x];
            v[x] = in[2 * x + 1];
        }
        std::fill(u + inside, u + chromaWidth, in[2 * (uv.width - 1)]);
        std::fill(v + inside, v + chromaWidth, in[2 * (uv.width - 1) + 1]);
    }
}

void ReadBGRASurface(QORSurface* surface, std::vector<std::uint8_t>* bytes) {
    CheckFormat(surface, QOR_SURFACE_BGRA, "BGRA");
    MoveToHost(surface);
    const PlaneView plane = HostPlane(surface, 0);
    const std::size_t rowBytes = static_cast<std::size_t>(plane.width) * 4;
    bytes->resize(rowBytes * plane.height);
    for (int row = 0; row < plane.height; ++row)
        std::memcpy(bytes->data() + row * rowBytes, plane.bytes + static_cast<std::size_t>(row) * plane.pitch,
                    rowBytes);
}

}  // namespace pixmill_run
