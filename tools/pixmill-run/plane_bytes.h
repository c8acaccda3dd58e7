// The raw rows of one plane in host memory: what the reading and writing
// threads are handed, without the surface they belong to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace pixmill_run {

struct PlaneBytes {
    std::uint8_t* bytes = nullptr;  // row 0
    int rowBytes = 0;               // bytes of pixels in a row
    int rows = 0;
    int pitch = 0;  // bytes from one row to the next

    std::uint8_t* Row(int row) const { return bytes + static_cast<std::size_t>(row) * pitch; }
    bool Packed() const { return pitch == rowBytes; }
};

// Writes size bytes; throws ToolError when the stream fails, with the
// system's reason when the stream writes through an FdStreamBuf.
void WriteBytes(std::ostream& out, const void* data, std::size_t size);
// Writes the plane's rows, packed.
void WriteRows(std::ostream& out, const PlaneBytes& plane);

}  // namespace pixmill_run
