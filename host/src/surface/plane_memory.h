// Where a plane's pixels live: host bytes or a pitched buffer of a compute
// device. Both hold `width` x `rows` pixels of `pixelSize` bytes; rectangles
// outside them give QOR_OUT_OF_RANGE and touch nothing.
#pragma once

#include <memory>

#include "compute/cl_device.h"

namespace qor::detail {

struct PlaneRect {
    qor_int32 x, y, width, height;  // pixels
};

// The pixels a plane shows: a window of its memory.
struct PlaneWindow {
    qor_int32 originX, originY, width, height;
};

// What to allocate: the pixels in use and the rows allocated (>= rows).
struct PlaneExtent {
    qor_int32 width;
    qor_int32 rows;
    qor_int32 rowsAllocated;
    qor_uint32 pixelSize;
    qor_uint32 order;  // QOR_CHANNEL_ORDER_* for the device descriptor
};

class PlaneMemory {
public:
    virtual ~PlaneMemory() = default;
    PlaneMemory(const PlaneMemory&) = delete;
    PlaneMemory& operator=(const PlaneMemory&) = delete;

    // A cl_mem on a device; the host address of row 0 otherwise.
    virtual void* Native() = 0;
    // The window's own handle: on a device the plane buffer when the window
    // starts at (0, 0), else a window handle of it (ClDevice::CreatePlaneWindow);
    // the host address of the window's first pixel otherwise.
    virtual void* WindowNative() = 0;
    virtual qor_int32 Pitch() const = 0;
    virtual std::uint8_t* HostBytes() = 0;   // null on a device
    virtual ClDevice* Device() = 0;       // null in host memory
    // Copies a rectangle to or from host memory laid out with hostPitch.
    virtual QOR_RESULT Read(const PlaneRect& r, void* dst, qor_size hostPitch) = 0;
    virtual QOR_RESULT Write(const PlaneRect& r, const void* src, qor_size hostPitch) = 0;

    const PlaneExtent& Extent() const { return m_extent; }
    bool Contains(const PlaneRect& r) const;

protected:
    explicit PlaneMemory(const PlaneExtent& extent) : m_extent(extent) {}

private:
    const PlaneExtent m_extent;
};

// Zero-filled memory on device, or in host memory when device is null, that
// shows window (inside the extent). Host rows are a multiple of 64 bytes apart,
// as on the device.
QOR_RESULT CreatePlaneMemory(const PlaneExtent& extent, const PlaneWindow& window, ClDevice* device,
                             std::unique_ptr<PlaneMemory>* out);

// New memory of src's extent on device (null: host) showing window, holding a
// copy of src's pixels.
QOR_RESULT CopyPlaneMemory(PlaneMemory& src, const PlaneWindow& window, ClDevice* device,
                           std::unique_ptr<PlaneMemory>* out);

// Copies a w x h rectangle at (sx, sy) of src to (dx, dy) of dst (same pixel
// size); src and dst may be the same memory.
QOR_RESULT CopyPlaneRect(PlaneMemory& src, qor_int32 sx, qor_int32 sy, PlaneMemory& dst, qor_int32 dx,
                         qor_int32 dy, qor_int32 w, qor_int32 h);

}  // namespace qor::detail
