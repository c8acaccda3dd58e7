#include "frame_output.h"

#include "stream_timing.h"
#include "surface_frames.h"
#include "tool_error.h"

namespace pixmill_run {

FrameOutput::FrameOutput(std::ostream& out, OutputKind kind, const Y4mFormat& input, int width, int height)
    : m_out(out), m_kind(kind), m_input(input), m_width(width), m_height(height) {}

void FrameOutput::StartY4m(int width, int height, qor::qor_int64 duration) {
    Y4mFormat format;
    format.width = width;
    format.height = height;
    OutputRate(m_input, duration, &format.rateNum, &format.rateDen);
    m_y4m = std::make_unique<Y4mWriter>(m_out, format);
}

void FrameOutput::Write(qor::QORSurface* surface) {
    int width = 0, height = 0;
    GetSurfaceSize(surface, &width, &height);
    if (m_frames > 0 && (width != m_width || height != m_height))
        throw ToolError("the component changed the output size within the stream");
    m_width = width;
    m_height = height;
    if (m_kind == OutputKind::Y4m) {
        if (!m_y4m) StartY4m(width, height, surface->GetDuration());
        ReadNV12Surface(surface, &m_yuv);
        m_y4m->Write(m_yuv);
    } else {
        ReadBGRASurface(surface, &m_bgra);
        m_out.write(reinterpret_cast<const char*>(m_bgra.data()), static_cast<std::streamsize>(m_bgra.size()));
        if (!m_out) throw ToolError("could not write the output");
    }
    ++m_frames;
}

void FrameOutput::Finish() {
    if (m_kind == OutputKind::Y4m && !m_y4m) StartY4m(m_width, m_height, 0);
}

}  // namespace pixmill_run
