/*
 * Writes raw bytes and plane rows to a stream, turning a stream failure into a ToolError.
 */
#include "plane_bytes.h"

#include "fd_stream_buf.h"
#include "tool_error.h"

namespace pixmill_run {

void WriteBytes(std::ostream& out, const void* data, std::size_t size) {
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (out) return;
    const auto* fd = dynamic_cast<const FdStreamBuf*>(out.rdbuf());
    throw ToolError(fd ? fd->FailureText() : "could not write the output");
}

void WriteRows(std::ostream& out, const PlaneBytes& plane) {
    if (plane.Packed()) {
        // One write covers the plane when no padding lies between rows.
        WriteBytes(out, plane.bytes, static_cast<std::size_t>(plane.rowBytes) * plane.rows);
        return;
    }
    // With rowBytes 1920 and pitch 2048, the 128 bytes after each row are left out.
    for (int row = 0; row < plane.rows; ++row) WriteBytes(out, plane.Row(row), plane.rowBytes);
}

}  // namespace pixmill_run
