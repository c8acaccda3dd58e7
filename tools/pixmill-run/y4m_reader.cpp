/*
 * Reads a y4m stream frame by frame into NV12 planes. The constructor consumes the header line;
 * after that each ReadNV12 or SkipFrame takes one frame header and one frame's samples, so the
 * stream stands at a frame boundary between successful calls. Luma goes straight into the caller's
 * plane, while chroma passes through m_chroma, because the stream holds U and V apart and NV12
 * holds them in pairs.
 */
#include "y4m_reader.h"

#include "chroma_pairs.h"
#include "tool_error.h"

namespace pixmill_run {

namespace {

constexpr std::size_t kMaxLineBytes = 4096;

// One line without its line break; false when the stream ends first or the
// line is longer than kMaxLineBytes.
bool ReadLine(std::istream& in, std::string* line) {
    line->clear();
    for (int c = in.get(); c != '\n'; c = in.get()) {
        // The limit bounds memory for input without line breaks. The line keeps what was read, and
        // the constructor tells the two failures apart by its size.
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

// Joins width x height U and V planes, V right after U, into uv's rows.
void JoinChromaPlanes(const std::uint8_t* planes, int width, int height, const PlaneBytes& uv) {
    const std::size_t planeBytes = static_cast<std::size_t>(width) * height;
    for (int row = 0; row < uv.rows; ++row) {
        const std::uint8_t* u = planes + static_cast<std::size_t>(row) * width;
        // The pair count comes from uv, the step from the stream: a picture 5 wide has 3 chroma
        // samples a row, and a uv row of 4 bytes takes 2 and drops the third.
        JoinPairs(u, u + planeBytes, uv.rowBytes / 2, uv.Row(row));
    }
}

}  // namespace

Y4mReader::Y4mReader(std::istream& in) : m_in(in) {
    std::string line;
    if (!ReadLine(m_in, &line))
        throw ToolError(line.size() == kMaxLineBytes ? "y4m header line is too long"
                                                     : "input is not a y4m stream (no complete header line)");
    m_format = ParseY4mHeader(line);
}

bool Y4mReader::ReadFrameHeader() {
    // Only an end right at a frame boundary is a normal end of the stream.
    if (m_in.peek() == std::char_traits<char>::eof()) return false;
    std::string line;
    const bool complete = ReadLine(m_in, &line);
    // Parameters after "FRAME " are accepted and ignored, while a word such as "FRAMES" is
    // refused.
    if (!complete || line.compare(0, 5, "FRAME") != 0 || (line.size() > 5 && line[5] != ' ')) {
        // After a frame, bytes that are not a frame header are more of that frame.
        if (m_frames == 0) throw ToolError("y4m frame 0 has a broken frame header");
        throw ToolError("y4m frame " + std::to_string(m_frames - 1) + ": more bytes than " +
                        std::to_string(m_format.width) + " x " + std::to_string(m_format.height) + " x 1.5");
    }
    return true;
}

bool Y4mReader::SkipFrame() {
    if (!ReadFrameHeader()) return false;
    // A 5x5 picture takes 25 + 2 x 3 x 3 = 43 bytes.
    const std::streamoff frameBytes = static_cast<std::streamoff>(m_format.width) * m_format.height +
                                      2 * static_cast<std::streamoff>(m_format.ChromaWidth()) * m_format.ChromaHeight();
    m_in.seekg(frameBytes, std::ios::cur);
    ++m_frames;
    return true;
}

bool Y4mReader::ReadNV12(const PlaneBytes& y, const PlaneBytes& uv) {
    if (!ReadFrameHeader()) return false;
    const int chromaWidth = m_format.ChromaWidth(), chromaHeight = m_format.ChromaHeight();
    // Luma must match exactly. Chroma may be smaller but not larger, since JoinChromaPlanes reads
    // as many pairs and rows as uv has.
    if (y.rowBytes != m_format.width || y.rows != m_format.height || uv.rowBytes / 2 > chromaWidth ||
        uv.rows > chromaHeight)
        throw ToolError("an input surface does not fit the stream's frames");
    ReadRows(m_in, y, m_frames);
    m_chroma.resize(2 * static_cast<std::size_t>(chromaWidth) * chromaHeight);
    ReadBytes(m_in, m_chroma.data(), m_chroma.size(), m_frames);
    JoinChromaPlanes(m_chroma.data(), chromaWidth, chromaHeight, uv);
    // Counted only once the frame is complete, so until then m_frames is the index that errors
    // name.
    ++m_frames;
    return true;
}

}  // namespace pixmill_run
