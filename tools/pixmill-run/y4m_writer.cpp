/*
 * Puts pictures into a byte stream: the constructor sends the stream header at once, then each
 * Write or WriteNV12 call appends a frame marker and the Y, U and V planes. NV12 chroma is first
 * split into a buffer kept between calls. The stream is held by reference, so it must outlive the
 * writer.
 */
#include "y4m_writer.h"

#include <algorithm>

#include "chroma_pairs.h"

namespace pixmill_run {

namespace {

const char kFrameHeader[] = "FRAME\n";

}  // namespace

Y4mWriter::Y4mWriter(std::ostream& out, const Y4mFormat& format) : m_out(out) {
    const std::string header = FormatY4mHeader(format);
    WriteBytes(m_out, header.data(), header.size());
}

void Y4mWriter::Write(const Yuv420Frame& frame) {
    // The - 1 leaves out the literal's terminating NUL.
    WriteBytes(m_out, kFrameHeader, sizeof(kFrameHeader) - 1);
    WriteBytes(m_out, frame.y.data(), frame.y.size());
    WriteBytes(m_out, frame.u.data(), frame.u.size());
    WriteBytes(m_out, frame.v.data(), frame.v.size());
}

void Y4mWriter::WriteNV12(const PlaneBytes& y, const PlaneBytes& uv) {
    WriteBytes(m_out, kFrameHeader, sizeof(kFrameHeader) - 1);
    WriteRows(m_out, y);
    const int chromaWidth = (y.rowBytes + 1) / 2, chromaHeight = (y.rows + 1) / 2;
    const std::size_t planeBytes = static_cast<std::size_t>(chromaWidth) * chromaHeight;
    m_chroma.resize(2 * planeBytes);
    // With y 5 bytes wide, chromaWidth is 3; a 4-byte uv row gives inside = 2, so column 2 repeats
    // column 1. The fills read index inside - 1, so uv needs at least one pair.
    const int inside = std::min(chromaWidth, uv.rowBytes / 2);
    for (int row = 0; row < chromaHeight; ++row) {
        std::uint8_t* u = m_chroma.data() + static_cast<std::size_t>(row) * chromaWidth;
        std::uint8_t* v = u + planeBytes;
        SplitPairs(uv.Row(std::min(row, uv.rows - 1)), inside, u, v);
        std::fill(u + inside, u + chromaWidth, u[inside - 1]);
        std::fill(v + inside, v + chromaWidth, v[inside - 1]);
    }
    WriteBytes(m_out, m_chroma.data(), m_chroma.size());
}

}  // namespace pixmill_run
