// Window handles of a plane: copies, fills and host reads through one reach
// the window only, and the bytes around it stay as they were.
#include <gtest/gtest.h>

#include "compute_fixture.h"

namespace {

using namespace qor;
using namespace qor::detail;
using namespace compute_test;

using Bytes = std::vector<unsigned char>;

// The tests paint a plane with this byte, act through a window handle, then read the whole plane
// back and compare it with a picture built on the host. The fixture supplies the plane, its window
// and the helpers: Write and Read move tightly packed rectangles, Numbers makes recognisable
// pixels, and Expected places them among guard bytes. Every test runs for one and for two bytes
// per pixel. The numbered pixels written into the window stay below the guard value, so the two
// cannot be confused.
constexpr unsigned char kGuard = 0xEE;

// A window handle of the shared device, released with the object.
class Window {
public:
    // EXPECT is used because googletest's ASSERT macros return from the function, which a
    // constructor does not allow. After a failure the handle stays null.
    Window(const Plane& plane, const PlaneWindowRect& rect) {
        EXPECT_EQ(Device()->CreatePlaneWindow(plane.Mem(), rect, &m_mem), QOR_OK);
    }
    // The null check covers a window whose creation failed.
    ~Window() {
        if (!m_mem) return;
        Device()->ReleasePlane(m_mem);
    }
    // A copy would release the same handle a second time.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    cl_mem Mem() const { return m_mem; }

private:
    cl_mem m_mem = nullptr;
};

// The test parameter is the number of bytes per pixel.
class ComputeWindow : public ::testing::TestWithParam<qor_uint32> {
protected:
    static constexpr qor_uint32 kWidth = 16, kHeight = 8;
    // In plane coordinates the window covers columns 3 to 10 and rows 2 to 5, which leaves guard
    // bytes on all four sides.
    static constexpr PlaneWindowRect kRect{3, 2, 8, 4};

    // The initialisers depend on member order: Order() reads bpp, and the window needs the
    // finished plane. Destruction runs the other way, so the window is released before its plane.
    ComputeWindow()
        : bpp(GetParam()),
          plane(PlaneShape{kWidth, kHeight, bpp, kHeight + 2, Order(), QOR_CHANNEL_TYPE_UINT8}),
          window(plane, kRect) {
        Write(plane.Mem(), 0, 0, kWidth, kHeight, Bytes(kWidth * kHeight * bpp, kGuard));
    }

    qor_uint32 Order() const { return bpp == 1 ? QOR_CHANNEL_ORDER_R : QOR_CHANNEL_ORDER_RG; }
    void Write(cl_mem mem, qor_size x, qor_size y, qor_size w, qor_size h, const Bytes& bytes) {
        const qor_size origin[3] = {x, y, 0}, region[3] = {w, h, 1};
        ASSERT_EQ(Device()->CopyImageFromHost(mem, origin, bytes.data(), region, w * bpp, true), QOR_OK);
    }
    // Uses EXPECT because the function returns a value. On failure the caller gets whatever is in
    // the buffer, zeros if nothing was copied.
    Bytes Read(cl_mem mem, qor_size x, qor_size y, qor_size w, qor_size h) {
        Bytes bytes(w * h * bpp);
        const qor_size origin[3] = {x, y, 0}, region[3] = {w, h, 1};
        EXPECT_EQ(Device()->CopyImageToHost(bytes.data(), mem, origin, region, w * bpp, true), QOR_OK);
        return bytes;
    }
    // w x h pixels numbered from seed.
    Bytes Numbers(qor_size w, qor_size h, unsigned seed) const {
        Bytes bytes(w * h * bpp);
        // Values wrap at 256. The largest use, 16 x 8 pixels of two bytes with seed 3, starts at 3
        // and ends at 2.
        for (qor_size i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(seed + i);
        return bytes;
    }
    // The whole plane as it should be: guard bytes, and inside at (x, y) of
    // the plane a w x h rectangle of pixels.
    Bytes Expected(qor_size x, qor_size y, qor_size w, qor_size h, const Bytes& pixels) const {
        Bytes whole(kWidth * kHeight * bpp, kGuard);
        for (qor_size row = 0; row < h; ++row)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * w * bpp), w * bpp,
                        whole.begin() + static_cast<std::ptrdiff_t>(((y + row) * kWidth + x) * bpp));
        return whole;
    }
    Bytes Whole() { return Read(plane.Mem(), 0, 0, kWidth, kHeight); }

    // Keep bpp, plane and window in this order, since each is used to initialise the next.
    const qor_uint32 bpp;
    Plane plane;
    Window window;
};

TEST_P(ComputeWindow, HostWritesAndReadsAddressTheWindow) {
    const Bytes pixels = Numbers(kRect.width, kRect.height, 1);
    Write(window.Mem(), 0, 0, kRect.width, kRect.height, pixels);
    EXPECT_EQ(Whole(), Expected(kRect.x, kRect.y, kRect.width, kRect.height, pixels));
    EXPECT_EQ(Read(window.Mem(), 0, 0, kRect.width, kRect.height), pixels);
    // A rectangle inside the window, at (2, 1) of it.
    const Bytes inner = Numbers(3, 2, 100);
    Write(window.Mem(), 2, 1, 3, 2, inner);
    EXPECT_EQ(Read(window.Mem(), 2, 1, 3, 2), inner);
    // Window position (2, 1) is plane position (5, 3).
    EXPECT_EQ(Read(plane.Mem(), kRect.x + 2, kRect.y + 1, 3, 2), inner);
}

TEST_P(ComputeWindow, DeviceCopiesInAndOutOfTheWindow) {
    Plane other(PlaneShape{kRect.width, kRect.height, bpp, kRect.height, Order(), QOR_CHANNEL_TYPE_UINT8});
    const Bytes pixels = Numbers(kRect.width, kRect.height, 7);
    Write(other.Mem(), 0, 0, kRect.width, kRect.height, pixels);
    const qor_size zero[3] = {0, 0, 0}, region[3] = {kRect.width, kRect.height, 1};
    // The destination and its origin come first, then the source.
    ASSERT_EQ(Device()->CopyImage(window.Mem(), zero, other.Mem(), zero, region), QOR_OK);
    EXPECT_EQ(Whole(), Expected(kRect.x, kRect.y, kRect.width, kRect.height, pixels));

    // Zeroing the other plane first means the next comparison can succeed only if the copy back
    // really took place.
    Write(other.Mem(), 0, 0, kRect.width, kRect.height, Bytes(pixels.size(), 0));
    ASSERT_EQ(Device()->CopyImage(other.Mem(), zero, window.Mem(), zero, region), QOR_OK);
    EXPECT_EQ(Read(other.Mem(), 0, 0, kRect.width, kRect.height), pixels);

    // Between the window and its own plane: the window's rows shifted down by its origin.
    const qor_size plane00[3] = {0, 0, 0}, part[3] = {3, 2, 1};
    // The 3 x 2 target ends at column 2 and row 1, just short of the window's corner at (3, 2), so
    // source and target do not overlap.
    ASSERT_EQ(Device()->CopyImage(plane.Mem(), plane00, window.Mem(), zero, part), QOR_OK);
    EXPECT_EQ(Read(plane.Mem(), 0, 0, 3, 2), Read(window.Mem(), 0, 0, 3, 2));
    // Overlapping rectangles of one plane are refused, whichever handle names them.
    const qor_size at[3] = {kRect.x, kRect.y, 0};
    // Plane position (3, 2) and window position (0, 0) are the same pixel, so this would copy a
    // rectangle onto itself.
    EXPECT_EQ(Device()->CopyImage(plane.Mem(), at, window.Mem(), zero, part), QOR_INVALID_ARGUMENT);
}

TEST_P(ComputeWindow, FillsReachTheWindowOnly) {
    // The colour is given in integer units for this channel type: 9.0 is stored as byte 9, not
    // scaled. The one-channel plane takes only the first component.
    const float color[4] = {9, 9, 9, 9};
    const qor_size zero[3] = {0, 0, 0}, region[3] = {kRect.width, kRect.height, 1};
    ASSERT_EQ(Device()->FillImage(window.Mem(), zero, region, color), QOR_OK);
    const Bytes nines(kRect.width * kRect.height * bpp, 9);
    EXPECT_EQ(Whole(), Expected(kRect.x, kRect.y, kRect.width, kRect.height, nines));
}

TEST_P(ComputeWindow, RectanglesOutsideTheWindowAreRefusedAndTouchNothing) {
    const Bytes before = Whole();
    Bytes host(kWidth * kHeight * bpp, 0);
    const float color[4] = {1, 1, 1, 1};
    const qor_size zero[3] = {0, 0, 0}, x1[3] = {1, 0, 0}, y1[3] = {0, 1, 0};
    const qor_size full[3] = {kRect.width, kRect.height, 1};
    // Moved by one pixel, the rectangle leaves the window but still fits the plane: columns 4 to
    // 11 of 16, or rows 3 to 6 of 8. Only a check against the window itself can refuse it.
    for (const qor_size* origin : {x1, y1}) {
        EXPECT_EQ(Device()->CopyImageFromHost(window.Mem(), origin, host.data(), full, 0, true), QOR_OUT_OF_RANGE);
        EXPECT_EQ(Device()->CopyImageToHost(host.data(), window.Mem(), origin, full, 0, true), QOR_OUT_OF_RANGE);
        EXPECT_EQ(Device()->FillImage(window.Mem(), origin, full, color), QOR_OUT_OF_RANGE);
        // Source and target also overlap within the plane here, yet the range error is the one
        // expected.
        EXPECT_EQ(Device()->CopyImage(window.Mem(), origin, plane.Mem(), zero, full), QOR_OUT_OF_RANGE);
    }
    EXPECT_EQ(Whole(), before);
}

TEST_P(ComputeWindow, WindowsOutsideThePlaneOrEmptyAreRefused) {
    cl_mem out = nullptr;
    // 9 + 8 = 17 exceeds the width of 16.
    EXPECT_EQ(Device()->CreatePlaneWindow(plane.Mem(), PlaneWindowRect{9, 0, 8, 1}, &out), QOR_OUT_OF_RANGE);
    // 5 + 4 = 9 exceeds the height of 8, although ten rows are allocated. The limit is the visible
    // height.
    EXPECT_EQ(Device()->CreatePlaneWindow(plane.Mem(), PlaneWindowRect{0, 5, 1, 4}, &out), QOR_OUT_OF_RANGE);
    EXPECT_EQ(Device()->CreatePlaneWindow(plane.Mem(), PlaneWindowRect{0, 0, 0, 1}, &out), QOR_INVALID_ARGUMENT);
    Buffer buffer(64);
    EXPECT_EQ(Device()->CreatePlaneWindow(buffer.Mem(), PlaneWindowRect{0, 0, 1, 1}, &out), QOR_INVALID_ARGUMENT);
    // None of the refused calls may have written to the output handle.
    EXPECT_EQ(out, nullptr);
}

// The window restricts copies, fills and host reads only. A descriptor lookup or a view made from
// its handle covers the full plane.
TEST_P(ComputeWindow, KernelsAndViewsSeeTheWholePlane) {
    PlaneDescriptor desc{};
    ASSERT_TRUE(Device()->FindPlane(window.Mem(), &desc));
    EXPECT_EQ(desc.width, kWidth);
    EXPECT_EQ(desc.height, kHeight);
    void* view = nullptr;
    ASSERT_EQ(Device()->CreateImageView(window.Mem(), &view, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8), QOR_OK);
    const Bytes pixels = Numbers(kWidth, kHeight, 3);
    // The region counts the plane's own pixels, even through a one-byte view: with two bytes per
    // pixel, 16 x 8 has to move all 256 bytes.
    Write(static_cast<cl_mem>(view), 0, 0, kWidth, kHeight, pixels);
    EXPECT_EQ(Whole(), pixels);
    EXPECT_EQ(Device()->ReleaseImageView(view), QOR_OK);
}

// Instantiates the one-channel and the two-channel case.
INSTANTIATE_TEST_SUITE_P(PixelSizes, ComputeWindow, ::testing::Values(1u, 2u));

}  // namespace
