// Reads a YUV4MPEG2 stream of 8-bit 4:2:0 frames.
#pragma once

#include <istream>
#include <vector>

#include "plane_bytes.h"
#include "y4m_format.h"

namespace pixmill_run {

class Y4mReader {
public:
    // Reads and checks the stream header.
    explicit Y4mReader(std::istream& in);

    const Y4mFormat& Format() const { return m_format; }
    // The next frame into NV12 planes: y of the format's size, uv of up to
    // its chroma size (chroma past it is dropped). False at the end of the stream.
    bool ReadNV12(const PlaneBytes& y, const PlaneBytes& uv);
    // Passes over the next frame after checking its header, as a reader
    // taking turns with another over the same file does; false at the end of
    // the stream. Whether the frame is whole is left to the reader that reads it.
    bool SkipFrame();

private:
    // Reads and checks the next frame header; false at the end of the stream.
    bool ReadFrameHeader();

    std::istream& m_in;
    Y4mFormat m_format;
    long m_frames = 0;
    std::vector<std::uint8_t> m_chroma;  // the U plane, then the V plane
};

}  // namespace pixmill_run
