// Where a plane's pixels live: a mapped plane buffer of a compute device, or
// host bytes when there is no device. Both hold `width` x `rows` pixels of
// `pixelSize` bytes, rows a multiple of 64 bytes apart, and both are host
// memory: a device's plane buffer is mapped for its life. Rectangles outside
// them give QOR_OUT_OF_RANGE and touch nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "compute/cl_device.h"
#include "compute/cl_handles.h"
#include "qor/interface.h"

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
    // Host bytes: rows of pitch bytes, rowsAllocated of them.
    PlaneMemory(const PlaneExtent& extent, qor_int32 pitch, std::unique_ptr<std::uint8_t[]> bytes);
    // A plane buffer of device and, when the window does not start at (0, 0),
    // a window handle of it; this memory owns both.
    PlaneMemory(const PlaneExtent& extent, qor_int32 pitch, ClDevice* device, ClMem plane, ClMem window);
    ~PlaneMemory();
    PlaneMemory(const PlaneMemory&) = delete;
    PlaneMemory& operator=(const PlaneMemory&) = delete;

    // The device's handle of the window: the plane buffer when the window
    // starts at (0, 0), else a window handle of it (ClDevice::CreatePlaneWindow).
    // Null in host memory.
    void* WindowHandle() const { return m_window ? m_window.Get() : m_plane.Get(); }
    cl_mem PlaneHandle() const { return m_plane.Get(); }
    ClDevice* Device() const { return m_device.Get(); }
    qor_int32 Pitch() const { return m_pitch; }
    // The host address of pixel (x, y).
    std::uint8_t* At(qor_int32 x, qor_int32 y) const {
        return m_rows + static_cast<qor_size>(y) * m_pitch + static_cast<qor_size>(x) * m_extent.pixelSize;
    }
    // Lets the host see the device's finished work on this memory.
    QOR_RESULT FinishDeviceWork() const;

    const PlaneExtent& Extent() const { return m_extent; }
    bool Contains(const PlaneRect& r) const;

private:
    const PlaneExtent m_extent;
    const qor_int32 m_pitch;
    std::unique_ptr<std::uint8_t[]> m_bytes;
    QORPtr<ClDevice> m_device;
    ClMem m_plane;
    ClMem m_window;
    std::uint8_t* m_rows;
};

// Memory on device, or in host memory when device is null, that shows window
// (inside the extent): zero-filled, or uninitialised when zeroed is false.
QOR_RESULT CreatePlaneMemory(const PlaneExtent& extent, const PlaneWindow& window, ClDevice* device, bool zeroed,
                             std::unique_ptr<PlaneMemory>* out);

// New memory of src's extent on device showing window, holding a copy of
// every row of src (padding included).
QOR_RESULT CopyPlaneMemory(const PlaneMemory& src, const PlaneWindow& window, ClDevice* device,
                           std::unique_ptr<PlaneMemory>* out);

// Copies a w x h rectangle at (sx, sy) of src to (dx, dy) of dst (same pixel
// size); src and dst may be the same memory. onDevice: both are in use on
// their one device, which then copies in queue order; otherwise the host
// copies once both devices have finished their work.
QOR_RESULT CopyPlaneRect(const PlaneMemory& src, qor_int32 sx, qor_int32 sy, const PlaneMemory& dst, qor_int32 dx,
                         qor_int32 dy, qor_int32 w, qor_int32 h, bool onDevice);

}  // namespace qor::detail
