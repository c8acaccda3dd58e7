// Reads a YUV4MPEG2 stream of 8-bit 4:2:0 frames.
#pragma once

#include <istream>
#include <vector>

#include "file_mapping.h"
#include "plane_bytes.h"
#include "y4m_format.h"

namespace pixmill_run {

class Y4mReader {
public:
    // Reads and checks the stream header. file: the stream's bytes from its
    // start, mapped, to copy frames from in place; the stream moves past them.
    explicit Y4mReader(std::istream& in, FileMapping* file = nullptr);

    const Y4mFormat& Format() const { return m_format; }
    // The next frame into NV12 planes: y of the format's size, uv of up to
    // its chroma size (chroma past it is dropped). False at the end of the stream.
    bool ReadNV12(const PlaneBytes& y, const PlaneBytes& uv);

private:
    // The frame after its header straight from the file; false when the file
    // does not hold all of it (the stream then reads what there is).
    bool CopyMapped(const PlaneBytes& y, const PlaneBytes& uv);

    std::istream& m_in;
    FileMapping* m_file;
    Y4mFormat m_format;
    long m_frames = 0;
    std::vector<std::uint8_t> m_chroma;  // the U plane, then the V plane
};

}  // namespace pixmill_run
