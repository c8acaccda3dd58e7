// Reads a YUV4MPEG2 stream of 8-bit 4:2:0 frames.
#pragma once

#include <istream>
#include <memory>
#include <vector>

#include "chroma_fetch.h"
#include "plane_bytes.h"
#include "y4m_format.h"

namespace pixmill_run {

class Y4mReader {
public:
    // Reads and checks the stream header. chroma: where in is a regular
    // file, the same file read by position, which then reads each frame's chroma.
    explicit Y4mReader(std::istream& in, std::unique_ptr<ChromaFetch> chroma = nullptr);

    const Y4mFormat& Format() const { return m_format; }
    // The next frame into NV12 planes: y of the format's size, uv of up to
    // its chroma size (chroma past it is dropped). False at the end of the stream.
    bool ReadNV12(const PlaneBytes& y, const PlaneBytes& uv);

private:
    std::istream& m_in;
    Y4mFormat m_format;
    long m_frames = 0;
    std::vector<std::uint8_t> m_chroma;  // the U plane, then the V plane
    std::unique_ptr<ChromaFetch> m_fetch;
};

}  // namespace pixmill_run
