#include "y4m_writer.h"

#include "tool_error.h"

namespace pixmill_run {

namespace {

void Put(std::ostream& out, const void* data, std::size_t size) {
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw ToolError("could not write the output");
}

}  // namespace

Y4mWriter::Y4mWriter(std::ostream& out, const Y4mFormat& format) : m_out(out) {
    const std::string header = FormatY4mHeader(format);
    Put(m_out, header.data(), header.size());
}

void Y4mWriter::Write(const Yuv420Frame& frame) {
    static const char kFrameHeader[] = "FRAME\n";
    Put(m_out, kFrameHeader, sizeof(kFrameHeader) - 1);
    Put(m_out, frame.y.data(), frame.y.size());
    Put(m_out, frame.u.data(), frame.u.size());
    Put(m_out, frame.v.data(), frame.v.size());
}

}  // namespace pixmill_run
