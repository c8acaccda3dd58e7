// Plane memory and the copies between planes.
#include "surface/plane_memory.h"

#include <cstring>
#include <new>

#include "compute/plane_layout.h"

namespace qor::detail {

namespace {

// Allocates the memory behind planes, on the host or on a device, and copies pixels between such
// memories. Both kinds take their pitch from the same plane descriptor, so a whole plane can be
// copied as one block. Device planes also have rows that the host can address; before the host
// reads or writes them, the device queue has to be finished. Functions return a new memory through
// out after its window has been checked against the extent.
PlaneShape DeviceShape(const PlaneExtent& e) {
    return PlaneShape{static_cast<qor_uint32>(e.width), static_cast<qor_uint32>(e.rows), e.pixelSize,
                      static_cast<qor_uint32>(e.rowsAllocated), e.order, QOR_CHANNEL_TYPE_UINT8};
}

// A rectangle as the device's origin and region.
struct DeviceRect {
    explicit DeviceRect(const PlaneRect& r)
        : origin{static_cast<qor_size>(r.x), static_cast<qor_size>(r.y), 0},
          region{static_cast<qor_size>(r.width), static_cast<qor_size>(r.height), 1} {}
    qor_size origin[3];
    qor_size region[3];
};

// pixels: null for new contents (zeroed or not), else every row of a plane
// of the same extent.
QOR_RESULT NewPlaneMemory(const PlaneExtent& extent, const PlaneWindow& window, ClDevice* device, bool zeroed,
                          const std::uint8_t* pixels, std::unique_ptr<PlaneMemory>* out) {
    if (extent.width <= 0 || extent.rows <= 0 || extent.rowsAllocated < extent.rows) return QOR_INVALID_ARGUMENT;
    PlaneDescriptor desc{};
    QOR_RESULT r = MakePlaneDescriptor(DeviceShape(extent), &desc);
    if (r != QOR_OK) return r;
    const auto pitch = static_cast<qor_int32>(desc.pitch);
    // Counts the allocated rows, which may be more than the visible ones, so pixels must point to
    // that many bytes.
    const qor_size bytes = static_cast<qor_size>(desc.pitch) * desc.rowsAllocated;
    std::unique_ptr<PlaneMemory> memory;
    if (device) {
        cl_mem mem = nullptr;
        r = pixels ? device->CreatePlaneFrom(DeviceShape(extent), pixels, &mem, nullptr)
                   : device->CreatePlane(DeviceShape(extent), &mem, nullptr);
        if (r != QOR_OK) return r;
        ClMem plane(mem);
        cl_mem windowMem = nullptr;
        // A window at the origin gets no handle of its own.
        if (window.originX != 0 || window.originY != 0) {
            const PlaneWindowRect rect{static_cast<qor_uint32>(window.originX), static_cast<qor_uint32>(window.originY),
                                       static_cast<qor_uint32>(window.width), static_cast<qor_uint32>(window.height)};
            r = device->CreatePlaneWindow(mem, rect, &windowMem);
        }
        // Built before the window's result is checked, so that on failure its destructor gives the
        // plane back through ReleasePlane.
        memory.reset(new PlaneMemory(extent, pitch, device, std::move(plane), ClMem(windowMem)));
        if (r != QOR_OK) return r;
    } else {
        // Zeroing is skipped when the pixels are about to overwrite the whole block.
        std::unique_ptr<std::uint8_t[]> host(zeroed && !pixels ? new (std::nothrow) std::uint8_t[bytes]()
                                                                : new (std::nothrow) std::uint8_t[bytes]);
        if (!host) return QOR_OUT_OF_MEMORY;
        if (pixels) std::memcpy(host.get(), pixels, bytes);
        memory.reset(new PlaneMemory(extent, pitch, std::move(host)));
    }
    if (!memory->Contains(PlaneRect{window.originX, window.originY, window.width, window.height}))
        return QOR_INVALID_ARGUMENT;
    *out = std::move(memory);
    return QOR_OK;
}

}  // namespace

PlaneMemory::PlaneMemory(const PlaneExtent& extent, qor_int32 pitch, std::unique_ptr<std::uint8_t[]> bytes)
    : m_extent(extent), m_pitch(pitch), m_bytes(std::move(bytes)), m_rows(m_bytes.get()) {}

// The row address is taken from m_plane, as the parameter has been moved from; this relies on
// m_plane being declared before m_rows.
PlaneMemory::PlaneMemory(const PlaneExtent& extent, qor_int32 pitch, ClDevice* device, ClMem plane, ClMem window)
    : m_extent(extent), m_pitch(pitch), m_device(device), m_plane(std::move(plane)), m_window(std::move(window)),
      m_rows(device->PlaneRows(m_plane.Get())) {}

PlaneMemory::~PlaneMemory() {
    // The window goes before the plane it was made from, and Detach keeps the holders from
    // releasing the handles again.
    if (m_window) m_device->ReleasePlane(m_window.Detach());
    if (m_plane) m_device->ReleasePlane(m_plane.Detach());
}

QOR_RESULT PlaneMemory::FinishDeviceWork() const { return m_device ? m_device->FinishQueue() : QOR_OK; }

bool PlaneMemory::Contains(const PlaneRect& r) const {
    // The 64-bit parameters keep at + size from overflowing for large 32-bit values. An empty
    // rectangle on the far edge still fits.
    const auto fits = [](qor_int64 at, qor_int64 size, qor_int64 limit) {
        return at >= 0 && size >= 0 && at + size <= limit;
    };
    return fits(r.x, r.width, m_extent.width) && fits(r.y, r.height, m_extent.rows);
}

QOR_RESULT CreatePlaneMemory(const PlaneExtent& extent, const PlaneWindow& window, ClDevice* device, bool zeroed,
                             std::unique_ptr<PlaneMemory>* out) {
    return NewPlaneMemory(extent, window, device, zeroed, nullptr, out);
}

QOR_RESULT CopyPlaneMemory(const PlaneMemory& src, const PlaneWindow& window, ClDevice* device,
                           std::unique_ptr<PlaneMemory>* out) {
    // Pending device work must land first, or the host would read old pixels.
    const QOR_RESULT r = src.FinishDeviceWork();
    // Copies the whole plane from its first row; the window just describes the view of the new
    // memory.
    return r != QOR_OK ? r : NewPlaneMemory(src.Extent(), window, device, false, src.At(0, 0), out);
}

// Within one memory the host copies, row by row in the order that reads every
// source row before an overlapping destination row overwrites it.
QOR_RESULT CopyPlaneRect(const PlaneMemory& src, qor_int32 sx, qor_int32 sy, const PlaneMemory& dst, qor_int32 dx,
                         qor_int32 dy, qor_int32 w, qor_int32 h, bool onDevice) {
    const PlaneRect from{sx, sy, w, h};
    const PlaneRect to{dx, dy, w, h};
    if (!src.Contains(from) || !dst.Contains(to) || src.Extent().pixelSize != dst.Extent().pixelSize)
        return QOR_OUT_OF_RANGE;
    if (w == 0 || h == 0) return QOR_OK;
    // Here both memories must have a device, since dst's is used without a test.
    if (onDevice && &src != &dst) {
        const DeviceRect s(from), d(to);
        return dst.Device()->CopyImage(dst.PlaneHandle(), d.origin, src.PlaneHandle(), s.origin, s.region);
    }
    QOR_RESULT r = src.FinishDeviceWork();
    // One finish covers both when they share a device.
    if (r == QOR_OK && dst.Device() != src.Device()) r = dst.FinishDeviceWork();
    if (r != QOR_OK) return r;
    const qor_size rowBytes = static_cast<qor_size>(w) * src.Extent().pixelSize;
    // Moving rows 0 to 2 down by one copies 2, 1, 0; starting with row 0 would overwrite row 1
    // before it is read.
    const bool upward = &src == &dst && dy > sy;
    for (qor_int32 i = 0; i < h; ++i) {
        const qor_int32 row = upward ? h - 1 - i : i;
        // memmove, because a sideways shift within one row overlaps itself.
        std::memmove(dst.At(dx, dy + row), src.At(sx, sy + row), rowBytes);
    }
    return QOR_OK;
}

}  // namespace qor::detail
