/*
 * Hands tests one shared context and moves plane pixels to and from tightly packed byte vectors.
 * Reads and writes first look up the compute device for the surface's memory type: with one they
 * copy through it, without one they treat the native handle as a host address. Row padding never
 * reaches the vectors. The fill bytes depend on seed, plane index and plane size alone, so a test
 * can compute them again later instead of keeping a copy.
 */
#include "surface_access.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qor;

namespace host_test {

QORContext* FullContext() {
    // Built on the first call; the lambda's checks report in whichever test makes that call.
    // Callers borrow the pointer and must not release it.
    static QORPtr<QORContext> context = [] {
        QORContextConfig config;
        config.hasDX9 = config.hasDX11 = config.hasDX11_1 = config.hasOpenGL = config.hasOpenCL = true;
        config.dx9Ready = config.dx11Ready = config.openCLReady = true;
        QORPtr<QORContext> c;
        EXPECT_EQ(QORCreateContext(config, &c), QOR_OK);
        auto ex = QORQuery<QORContextEx>(c.Get());
        EXPECT_EQ(ex->InitDX9ComputeDevice(), QOR_OK);
        EXPECT_EQ(ex->InitDX11ComputeDevice(), QOR_OK);
        return c;
    }();
    return context.Get();
}

namespace {

// The device of a surface in compute memory, else null.
QORPtr<QORDeviceCompute> DeviceOf(QORSurface* surface) {
    if (!QORIsComputeMemory(surface->GetMemoryType())) return {};
    auto ex = QORQuery<QORContextEx>(FullContext());
    return QORQuery<QORDeviceCompute>(ex->GetDeviceCompute(surface->GetMemoryType()));
}

// The plane's window as a device origin and region: its native handle
// addresses the window, (0, 0) at its first pixel.
struct Window {
    explicit Window(QORPlane* p)
        : origin{0, 0, 0}, region{static_cast<qor_size>(p->GetWidth()), static_cast<qor_size>(p->GetHeight()), 1} {}
    qor_size origin[3];
    qor_size region[3];
};

}  // namespace

std::vector<std::uint8_t> ReadPlane(QORSurface* surface, qor_uint32 index) {
    QORPlane* p = surface->GetPlaneByIndex(index);
    const qor_size row = static_cast<qor_size>(p->GetWidth()) * p->GetPixelSize();
    std::vector<std::uint8_t> out(row * p->GetHeight());
    if (auto device = DeviceOf(surface)) {
        const Window w(p);
        EXPECT_EQ(device->CopyImageToHost(out.data(), p->GetNative(), w.origin, w.region, row, true), QOR_OK);
        return out;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(p->GetNative());
    // Source rows lie a pitch apart and packed rows do not, so one memcpy of the whole plane would
    // bring padding along.
    for (qor_int32 y = 0; y < p->GetHeight(); ++y)
        std::memcpy(out.data() + y * row, bytes + static_cast<qor_size>(y) * p->GetRowPitch(), row);
    return out;
}

void WritePlane(QORSurface* surface, qor_uint32 index, const std::vector<std::uint8_t>& pixels) {
    QORPlane* p = surface->GetPlaneByIndex(index);
    const qor_size row = static_cast<qor_size>(p->GetWidth()) * p->GetPixelSize();
    // A size mismatch leaves this function before anything is written, but the calling test
    // carries on.
    ASSERT_EQ(pixels.size(), row * p->GetHeight());
    if (auto device = DeviceOf(surface)) {
        const Window w(p);
        EXPECT_EQ(device->CopyImageFromHost(p->GetNative(), w.origin, pixels.data(), w.region, row, true), QOR_OK);
        return;
    }
    auto* bytes = static_cast<std::uint8_t*>(p->GetNative());
    for (qor_int32 y = 0; y < p->GetHeight(); ++y)
        std::memcpy(bytes + static_cast<qor_size>(y) * p->GetRowPitch(), pixels.data() + y * row, row);
}

std::vector<std::uint8_t> Pattern(QORSurface* surface, qor_uint32 index, std::uint32_t seed) {
    QORPlane* p = surface->GetPlaneByIndex(index);
    std::vector<std::uint8_t> out(static_cast<qor_size>(p->GetWidth()) * p->GetPixelSize() * p->GetHeight());
    // The + 1 keeps seed 0 with plane 0 from starting at zero, a state the shifts below never
    // leave.
    std::uint32_t x = seed * 2654435761u + index * 40503u + 1;
    for (std::uint8_t& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return out;
}

void FillPatterns(QORSurface* surface, std::uint32_t seed) {
    for (qor_uint32 i = 0; i < surface->GetPlaneCount(); ++i) WritePlane(surface, i, Pattern(surface, i, seed));
}

}  // namespace host_test
