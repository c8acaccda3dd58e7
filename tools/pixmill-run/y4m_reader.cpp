#include "y4m_reader.h"

#include "tool_error.h"

namespace pixmill_run {

namespace {

constexpr std::size_t kMaxLineBytes = 4096;

// One line without its line break; false when the stream ends first.
bool ReadLine(std::istream& in, std::string* line) {
    line->clear();
    for (int c = in.get(); c != '\n'; c = in.get()) {
        if (c == std::char_traits<char>::eof()) return false;
        if (line->size() == kMaxLineBytes) throw ToolError("y4m header line is too long");
        line->push_back(static_cast<char>(c));
    }
    return true;
}

void ReadPlane(std::istream& in, std::vector<std::uint8_t>& plane, long frame) {
    in.read(reinterpret_cast<char*>(plane.data()), static_cast<std::streamsize>(plane.size()));
    if (static_cast<std::size_t>(in.gcount()) != plane.size())
        throw ToolError("y4m frame " + std::to_string(frame) + " is truncated");
}

}  // namespace

Y4mReader::Y4mReader(std::istream& in) : m_in(in) {
    std::string line;
    if (!ReadLine(m_in, &line)) throw ToolError("input is not a y4m stream (no complete header line)");
    m_format = ParseY4mHeader(line);
}

bool Y4mReader::Read(Yuv420Frame& frame) {
    if (m_in.peek() == std::char_traits<char>::eof()) return false;
    std::string line;
    const bool complete = ReadLine(m_in, &line);
    if (!complete || line.compare(0, 5, "FRAME") != 0 || (line.size() > 5 && line[5] != ' '))
        throw ToolError("y4m frame " + std::to_string(m_frames) + " has a broken frame header");
    ReadPlane(m_in, frame.y, m_frames);
    ReadPlane(m_in, frame.u, m_frames);
    ReadPlane(m_in, frame.v, m_frames);
    ++m_frames;
    return true;
}

}  // namespace pixmill_run
