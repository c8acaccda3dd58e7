// Reads a YUV4MPEG2 stream of 8-bit 4:2:0 frames.
#pragma once

#include <istream>

#include "y4m_format.h"

namespace pixmill_run {

class Y4mReader {
public:
    // Reads and checks the stream header.
    explicit Y4mReader(std::istream& in);

    const Y4mFormat& Format() const { return m_format; }
    // The next frame into frame; false at the end of the stream.
    bool Read(Yuv420Frame& frame);
    // Frames read so far.
    long FramesRead() const { return m_frames; }

private:
    std::istream& m_in;
    Y4mFormat m_format;
    long m_frames = 0;
};

}  // namespace pixmill_run
