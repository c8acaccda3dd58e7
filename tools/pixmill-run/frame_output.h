// Writes the component's output surfaces: a y4m stream (NV12 output as
// planar 4:2:0) or raw BGRA frames.
#pragma once

#include <memory>
#include <vector>

#include "qor/surface.h"
#include "y4m_writer.h"

namespace pixmill_run {

enum class OutputKind { Y4m, Bgra };

class FrameOutput {
public:
    // input: the stream read; width, height: the output size expected, used
    // for the header of a stream without frames.
    FrameOutput(std::ostream& out, OutputKind kind, const Y4mFormat& input, int width, int height);

    void Write(qor::QORSurface* surface);
    // Writes what a stream without frames still needs.
    void Finish();
    long FramesWritten() const { return m_frames; }

private:
    void StartY4m(int width, int height, qor::qor_int64 duration);

    std::ostream& m_out;
    OutputKind m_kind;
    Y4mFormat m_input;
    int m_width;
    int m_height;
    long m_frames = 0;
    std::unique_ptr<Y4mWriter> m_y4m;
    Yuv420Frame m_yuv;
    std::vector<std::uint8_t> m_bgra;
};

}  // namespace pixmill_run
