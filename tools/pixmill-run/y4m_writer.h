// Writes a progressive YUV4MPEG2 stream of 8-bit 4:2:0 frames.
#pragma once

#include <ostream>
#include <vector>

#include "plane_bytes.h"
#include "y4m_format.h"

namespace pixmill_run {

class Y4mWriter {
public:
    Y4mWriter(std::ostream& out, const Y4mFormat& format);

    void Write(const Yuv420Frame& frame);
    // A frame from NV12 planes, the picture y's size; chroma columns and rows
    // past uv (an odd last one) repeat its last ones.
    void WriteNV12(const PlaneBytes& y, const PlaneBytes& uv);

private:
    std::ostream& m_out;
    std::vector<std::uint8_t> m_chroma;  // the U plane, then the V plane
};

}  // namespace pixmill_run
