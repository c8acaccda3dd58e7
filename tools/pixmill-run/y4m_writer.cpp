#include "y4m_writer.h"

#include <algorithm>

namespace pixmill_run {

namespace {

const char kFrameHeader[] = "FRAME\n";

}  // namespace

Y4mWriter::Y4mWriter(std::ostream& out, const Y4mFormat& format) : m_out(out) {
    const std::string header = FormatY4mHeader(format);
    WriteBytes(m_out, header.data(), header.size());
}

void Y4mWriter::Write(const Yuv420Frame& frame) {
    WriteBytes(m_out, kFrameHeader, sizeof(kFrameHeader) - 1);
    WriteBytes(m_out, frame.y.data(), frame.y.size());
    WriteBytes(m_out, frame.u.data(), frame.u.size());
    WriteBytes(m_out, frame.v.data(), frame.v.size());
}

void Y4mWriter::WriteNV12(const PlaneBytes& y, const PlaneBytes& uv) {
    WriteBytes(m_out, kFrameHeader, sizeof(kFrameHeader) - 1);
    WriteRows(m_out, y);
    const int chromaWidth = (y.rowBytes + 1) / 2, chromaHeight = (y.rows + 1) / 2;
    WriteChroma(uv, chromaWidth, chromaHeight, 0);
    WriteChroma(uv, chromaWidth, chromaHeight, 1);
}

void Y4mWriter::WriteChroma(const PlaneBytes& uv, int chromaWidth, int chromaHeight, int offset) {
    m_row.resize(chromaWidth);
    const int inside = std::min(chromaWidth, uv.rowBytes / 2);
    for (int row = 0; row < chromaHeight; ++row) {
        const std::uint8_t* in = uv.Row(std::min(row, uv.rows - 1)) + offset;
        for (int x = 0; x < inside; ++x) m_row[x] = in[2 * x];
        std::fill(m_row.begin() + inside, m_row.end(), in[2 * (inside - 1)]);
        WriteBytes(m_out, m_row.data(), m_row.size());
    }
}

}  // namespace pixmill_run
