// Host and device plane memory and the copies between them.
#include "surface/plane_memory.h"

#include <cstring>
#include <new>
#include <vector>

#include "compute/plane_layout.h"

namespace qor::detail {

namespace {

qor_size RowBytes(const PlaneExtent& e, qor_int32 pixels) { return static_cast<qor_size>(pixels) * e.pixelSize; }

// A rectangle as the device's origin and region.
struct DeviceRect {
    explicit DeviceRect(const PlaneRect& r)
        : origin{static_cast<qor_size>(r.x), static_cast<qor_size>(r.y), 0},
          region{static_cast<qor_size>(r.width), static_cast<qor_size>(r.height), 1} {}
    qor_size origin[3];
    qor_size region[3];
};

class HostPlaneMemory : public PlaneMemory {
public:
    HostPlaneMemory(const PlaneExtent& extent, const PlaneWindow& window, qor_int32 pitch,
                    std::unique_ptr<std::uint8_t[]> bytes)
        : PlaneMemory(extent), m_window(window), m_pitch(pitch), m_bytes(std::move(bytes)) {}

    void* Native() override { return m_bytes.get(); }
    void* WindowNative() override { return At(m_window.originX, m_window.originY); }
    qor_int32 Pitch() const override { return m_pitch; }
    std::uint8_t* HostBytes() override { return m_bytes.get(); }
    ClDevice* Device() override { return nullptr; }

    QOR_RESULT Read(const PlaneRect& r, void* dst, qor_size hostPitch) override {
        if (!Contains(r)) return QOR_OUT_OF_RANGE;
        auto* out = static_cast<std::uint8_t*>(dst);
        for (qor_int32 row = 0; row < r.height; ++row)
            std::memcpy(out + row * hostPitch, At(r.x, r.y + row), RowBytes(Extent(), r.width));
        return QOR_OK;
    }
    QOR_RESULT Write(const PlaneRect& r, const void* src, qor_size hostPitch) override {
        if (!Contains(r)) return QOR_OUT_OF_RANGE;
        const auto* in = static_cast<const std::uint8_t*>(src);
        for (qor_int32 row = 0; row < r.height; ++row)
            std::memcpy(At(r.x, r.y + row), in + row * hostPitch, RowBytes(Extent(), r.width));
        return QOR_OK;
    }

private:
    std::uint8_t* At(qor_int32 x, qor_int32 y) {
        return m_bytes.get() + static_cast<qor_size>(y) * m_pitch + RowBytes(Extent(), x);
    }

    const PlaneWindow m_window;
    const qor_int32 m_pitch;
    std::unique_ptr<std::uint8_t[]> m_bytes;
};

class DevicePlaneMemory : public PlaneMemory {
public:
    // window: null, or a window handle of mem that this memory now owns.
    DevicePlaneMemory(const PlaneExtent& extent, ClDevice* device, cl_mem mem, cl_mem window, qor_int32 pitch)
        : PlaneMemory(extent), m_device(device), m_mem(mem), m_window(window), m_pitch(pitch) {}
    ~DevicePlaneMemory() override {
        if (m_window) {
            m_device->ForgetPlane(m_window);
            clReleaseMemObject(m_window);
        }
        m_device->ForgetPlane(m_mem);
        clReleaseMemObject(m_mem);
    }

    void* Native() override { return m_mem; }
    void* WindowNative() override { return m_window ? m_window : m_mem; }
    qor_int32 Pitch() const override { return m_pitch; }
    std::uint8_t* HostBytes() override { return nullptr; }
    ClDevice* Device() override { return m_device.Get(); }

    QOR_RESULT Read(const PlaneRect& r, void* dst, qor_size hostPitch) override {
        if (!Contains(r)) return QOR_OUT_OF_RANGE;
        const DeviceRect d(r);
        return m_device->CopyImageToHost(dst, m_mem, d.origin, d.region, hostPitch, true);
    }
    QOR_RESULT Write(const PlaneRect& r, const void* src, qor_size hostPitch) override {
        if (!Contains(r)) return QOR_OUT_OF_RANGE;
        const DeviceRect d(r);
        return m_device->CopyImageFromHost(m_mem, d.origin, src, d.region, hostPitch, true);
    }

private:
    QORPtr<ClDevice> m_device;
    const cl_mem m_mem;
    const cl_mem m_window;
    const qor_int32 m_pitch;
};

PlaneShape DeviceShape(const PlaneExtent& e) {
    return PlaneShape{static_cast<qor_uint32>(e.width), static_cast<qor_uint32>(e.rows), e.pixelSize,
                      static_cast<qor_uint32>(e.rowsAllocated), e.order, QOR_CHANNEL_TYPE_UINT8};
}

qor_int32 HostPitch(const PlaneExtent& e) { return static_cast<qor_int32>((RowBytes(e, e.width) + 63) / 64 * 64); }

}  // namespace

bool PlaneMemory::Contains(const PlaneRect& r) const {
    const auto fits = [](qor_int64 at, qor_int64 size, qor_int64 limit) {
        return at >= 0 && size >= 0 && at + size <= limit;
    };
    return fits(r.x, r.width, m_extent.width) && fits(r.y, r.height, m_extent.rows);
}

namespace {

// pixels: null for zero-filled memory, else every row of a host plane of the
// device's pitch.
QOR_RESULT NewPlaneMemory(const PlaneExtent& extent, const PlaneWindow& window, ClDevice* device,
                          const std::uint8_t* pixels, std::unique_ptr<PlaneMemory>* out) {
    if (extent.width <= 0 || extent.rows <= 0 || extent.rowsAllocated < extent.rows) return QOR_INVALID_ARGUMENT;
    std::unique_ptr<PlaneMemory> memory;
    if (device) {
        cl_mem mem = nullptr;
        PlaneDescriptor desc{};
        const PlaneShape shape = DeviceShape(extent);
        QOR_RESULT r = pixels ? device->CreatePlaneFrom(shape, pixels, &mem, &desc)
                              : device->CreatePlane(shape, &mem, &desc);
        if (r != QOR_OK) return r;
        cl_mem windowMem = nullptr;
        if (window.originX != 0 || window.originY != 0) {
            const PlaneWindowRect rect{static_cast<qor_uint32>(window.originX), static_cast<qor_uint32>(window.originY),
                                       static_cast<qor_uint32>(window.width), static_cast<qor_uint32>(window.height)};
            r = device->CreatePlaneWindow(mem, rect, &windowMem);
        }
        memory.reset(new DevicePlaneMemory(extent, device, mem, windowMem, static_cast<qor_int32>(desc.pitch)));
        if (r != QOR_OK) return r;
    } else {
        const qor_int32 pitch = HostPitch(extent);
        std::unique_ptr<std::uint8_t[]> bytes(
            new (std::nothrow) std::uint8_t[static_cast<qor_size>(pitch) * extent.rowsAllocated]());
        if (!bytes) return QOR_OUT_OF_MEMORY;
        memory.reset(new HostPlaneMemory(extent, window, pitch, std::move(bytes)));
    }
    if (!memory->Contains(PlaneRect{window.originX, window.originY, window.width, window.height}))
        return QOR_INVALID_ARGUMENT;
    *out = std::move(memory);
    return QOR_OK;
}

}  // namespace

QOR_RESULT CreatePlaneMemory(const PlaneExtent& extent, const PlaneWindow& window, ClDevice* device,
                             std::unique_ptr<PlaneMemory>* out) {
    return NewPlaneMemory(extent, window, device, nullptr, out);
}

// Host rows at the device's pitch go to the device whole, padding included,
// in place of its zero fill.
QOR_RESULT CopyPlaneMemory(PlaneMemory& src, const PlaneWindow& window, ClDevice* device,
                           std::unique_ptr<PlaneMemory>* out) {
    const PlaneExtent& extent = src.Extent();
    PlaneDescriptor desc{};
    if (device && src.HostBytes() && MakePlaneDescriptor(DeviceShape(extent), &desc) == QOR_OK &&
        static_cast<qor_int32>(desc.pitch) == src.Pitch())
        return NewPlaneMemory(extent, window, device, src.HostBytes(), out);
    std::unique_ptr<PlaneMemory> memory;
    QOR_RESULT r = CreatePlaneMemory(extent, window, device, &memory);
    if (r != QOR_OK) return r;
    r = CopyPlaneRect(src, 0, 0, *memory, 0, 0, extent.width, extent.rows);
    if (r != QOR_OK) return r;
    *out = std::move(memory);
    return QOR_OK;
}

// One host side is read or written in place; two device sides meet in a
// device copy when they share a device and are distinct, else in a host staging copy.
QOR_RESULT CopyPlaneRect(PlaneMemory& src, qor_int32 sx, qor_int32 sy, PlaneMemory& dst, qor_int32 dx,
                         qor_int32 dy, qor_int32 w, qor_int32 h) {
    const PlaneRect from{sx, sy, w, h};
    const PlaneRect to{dx, dy, w, h};
    if (!src.Contains(from) || !dst.Contains(to) || src.Extent().pixelSize != dst.Extent().pixelSize)
        return QOR_OUT_OF_RANGE;
    if (w == 0 || h == 0) return QOR_OK;
    const qor_uint32 ps = src.Extent().pixelSize;
    if (&src != &dst) {
        if (std::uint8_t* d = dst.HostBytes())
            return src.Read(from, d + static_cast<qor_size>(dy) * dst.Pitch() + static_cast<qor_size>(dx) * ps,
                            dst.Pitch());
        if (std::uint8_t* s = src.HostBytes())
            return dst.Write(to, s + static_cast<qor_size>(sy) * src.Pitch() + static_cast<qor_size>(sx) * ps,
                             src.Pitch());
        if (src.Device() == dst.Device()) {
            const DeviceRect s(from), d(to);
            return dst.Device()->CopyImage(dst.Native(), d.origin, src.Native(), s.origin, s.region);
        }
    }
    const qor_size pitch = static_cast<qor_size>(w) * ps;
    std::vector<std::uint8_t> staging;
    try {
        staging.resize(pitch * h);
    } catch (const std::bad_alloc&) {
        return QOR_OUT_OF_MEMORY;
    }
    const QOR_RESULT r = src.Read(from, staging.data(), pitch);
    return r != QOR_OK ? r : dst.Write(to, staging.data(), pitch);
}

}  // namespace qor::detail
