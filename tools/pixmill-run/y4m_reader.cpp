#include "y4m_reader.h"

#include "tool_error.h"

namespace pixmill_run {

namespace {

constexpr std::size_t kMaxLineBytes = 4096;

// One line without its line break; false when the stream ends first or the
// line is longer than kMaxLineBytes.
bool ReadLine(std::istream& in, std::string* line) {
    line->clear();
    for (int c = in.get(); c != '\n'; c = in.get()) {
        if (c == std::char_traits<char>::eof() || line->size() == kMaxLineBytes) return false;
        line->push_back(static_cast<char>(c));
    }
    return true;
}

ToolError Truncated(long frame) { return ToolError("y4m frame " + std::to_string(frame) + " is truncated"); }

void ReadBytes(std::istream& in, std::uint8_t* bytes, std::size_t size, long frame) {
    in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(in.gcount()) != size) throw Truncated(frame);
}

void ReadRows(std::istream& in, const PlaneBytes& plane, long frame) {
    if (plane.Packed()) {
        ReadBytes(in, plane.bytes, static_cast<std::size_t>(plane.rowBytes) * plane.rows, frame);
        return;
    }
    for (int row = 0; row < plane.rows; ++row) ReadBytes(in, plane.Row(row), plane.rowBytes, frame);
}

}  // namespace

Y4mReader::Y4mReader(std::istream& in, std::unique_ptr<ChromaFetch> chroma) : m_in(in), m_fetch(std::move(chroma)) {
    std::string line;
    if (!ReadLine(m_in, &line))
        throw ToolError(line.size() == kMaxLineBytes ? "y4m header line is too long"
                                                     : "input is not a y4m stream (no complete header line)");
    m_format = ParseY4mHeader(line);
}

bool Y4mReader::ReadNV12(const PlaneBytes& y, const PlaneBytes& uv) {
    if (m_in.peek() == std::char_traits<char>::eof()) return false;
    std::string line;
    const bool complete = ReadLine(m_in, &line);
    if (!complete || line.compare(0, 5, "FRAME") != 0 || (line.size() > 5 && line[5] != ' ')) {
        // After a frame, bytes that are not a frame header are more of that frame.
        if (m_frames == 0) throw ToolError("y4m frame 0 has a broken frame header");
        throw ToolError("y4m frame " + std::to_string(m_frames - 1) + ": more bytes than " +
                        std::to_string(m_format.width) + " x " + std::to_string(m_format.height) + " x 1.5");
    }
    const int chromaWidth = m_format.ChromaWidth(), chromaHeight = m_format.ChromaHeight();
    if (y.rowBytes != m_format.width || y.rows != m_format.height || uv.rowBytes / 2 > chromaWidth ||
        uv.rows > chromaHeight)
        throw ToolError("an input surface does not fit the stream's frames");
    const std::streamoff chromaBytes = 2 * static_cast<std::streamoff>(chromaWidth) * chromaHeight;
    const std::streamoff at = m_fetch ? static_cast<std::streamoff>(m_in.tellg()) : -1;
    if (at >= 0) {
        // The chroma by position while the luma comes through the stream, which then passes over it.
        const std::streamoff lumaBytes = static_cast<std::streamoff>(y.rowBytes) * y.rows;
        ChromaFetch::Pending chroma = m_fetch->Start(at + lumaBytes, chromaWidth, chromaHeight, uv);
        ReadRows(m_in, y, m_frames);
        m_in.seekg(chromaBytes, std::ios::cur);
        if (!chroma.Complete()) throw Truncated(m_frames);
    } else {
        ReadRows(m_in, y, m_frames);
        m_chroma.resize(static_cast<std::size_t>(chromaBytes));
        ReadBytes(m_in, m_chroma.data(), m_chroma.size(), m_frames);
        JoinChromaPlanes(m_chroma.data(), chromaWidth, chromaHeight, uv);
    }
    ++m_frames;
    return true;
}

}  // namespace pixmill_run
