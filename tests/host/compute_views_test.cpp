// A plane seen through its views: a kernel writes an 8-bit plane of odd width
// through an R/UnsignedInt32 view; the RGBA/UnsignedInt8 view, the buffer view
// and a host read all see the same bytes.
#include <gtest/gtest.h>

#include "compute_fixture.h"

namespace {

using namespace qor;
using namespace qor::detail;
using namespace compute_test;

// Two OpenCL kernels and a host loop share one byte pattern, (column + 7 * row) & 0xFF, so a byte
// that lands in the wrong column or row shows up as a wrong value. The first test writes the
// pattern a 32-bit word at a time, gathers it again through the other views into plain buffers,
// and compares those with ByteAt. Both kernels are built from this one string and picked by name.
// The second test covers view requests that must fail. Views are created from the plane's handle,
// bound as kernel arguments and released by the test itself.
const char kViewsSource[] = R"(
uint byte_at(int column, int row) { return (uint)(column + 7 * row) & 0xFFu; }

__kernel void write_words(__global uchar* img) {
    const int x = get_global_id(0), y = get_global_id(1);
    const uint word = byte_at(4 * x, y) | (byte_at(4 * x + 1, y) << 8) | (byte_at(4 * x + 2, y) << 16) |
                      (byte_at(4 * x + 3, y) << 24);
    qor_write_r_u32(img, (int2)(x, y), word);
}

__kernel void read_views(__global const uchar* rgba, __global const uint* words, uint wordsPerRow,
                         __global uint* fromRgba, __global uint* fromWords, __global int* sizes) {
    const int x = get_global_id(0), y = get_global_id(1);
    const int width = qor_width_rgba_u8(rgba);
    if (x == 0 && y == 0) {
        sizes[0] = width;
        sizes[1] = qor_height(rgba);
        sizes[2] = qor_width_r_u32(rgba);
    }
    if (x >= width || y >= qor_height(rgba)) return;
    const uint4 t = qor_readi_rgba_u8(rgba, QOR_CLAMP_TO_EDGE, (int2)(x, y));
    fromRgba[y * width + x] = t.x | (t.y << 8) | (t.z << 16) | (t.w << 24);
    fromWords[y * width + x] = words[y * wordsPerRow + x];
}
)";

// Must stay in step with byte_at in the kernel source. Column 1364 of row 1 gives 1371 & 0xFF =
// 91.
unsigned ByteAt(unsigned column, unsigned row) { return (column + 7 * row) & 0xFF; }

TEST(ComputeViews, WordWritesOfAnOddWidthPlaneAreSeenByEveryView) {
    // The last word of a row, x = 341, covers columns 1364 to 1367, so its upper two bytes land in
    // the padding behind column 1365.
    constexpr unsigned width = 1366, height = 5, words = 342;  // ceil(1366 / 4)
    // One row more than the height is allocated, so that the final check can look below the last
    // used row.
    Plane plane(PlaneShape{width, height, 1, height + 1, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8});
    ASSERT_EQ(plane.Desc().pitch, 1408u);
    ClDevice* device = Device();
    void* u32 = nullptr;
    void* rgba = nullptr;
    void* buffer = nullptr;
    ASSERT_EQ(device->CreateImageView(plane.Mem(), &u32, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT32), QOR_OK);
    ASSERT_EQ(device->CreateImageView(plane.Mem(), &rgba, QOR_CHANNEL_ORDER_RGBA, QOR_CHANNEL_TYPE_UINT8), QOR_OK);
    ASSERT_EQ(device->CreateBufferView(plane.Mem(), &buffer), QOR_OK);
    EXPECT_NE(u32, rgba);
    PlaneDescriptor seen{};
    // A view handle must lead back to its plane, with the plane's own pitch.
    ASSERT_TRUE(device->FindPlane(static_cast<cl_mem>(u32), &seen));
    EXPECT_EQ(seen.pitch, plane.Desc().pitch);

    auto write = BuildKernel(L"ViewsWriteWords", "write_words", kViewsSource);
    ASSERT_TRUE(write);
    ASSERT_EQ(SetArg(write.Get(), 0, u32), QOR_OK);
    // Rounded up to 352 work items per row: the ten past the view write nothing.
    const qor_size global[2] = {words, height}, local[2] = {16, 1};
    ASSERT_EQ(write->Execute(2, nullptr, global, local), QOR_OK);

    auto read = BuildKernel(L"ViewsReadViews", "read_views", kViewsSource);
    ASSERT_TRUE(read);
    Buffer fromRgba(words * height * 4), fromWords(words * height * 4), sizes(12);
    // Rows in the buffer view are a full pitch apart, 1408 / 4 = 352 words, not 342. Indexing with
    // the view's width would drift by ten words per row.
    const cl_uint wordsPerRow = plane.Desc().pitch / 4;
    ASSERT_EQ(SetArg(read.Get(), 0, rgba), QOR_OK);
    ASSERT_EQ(SetArg(read.Get(), 1, buffer), QOR_OK);
    ASSERT_EQ(SetArg(read.Get(), 2, wordsPerRow), QOR_OK);
    ASSERT_EQ(SetArg(read.Get(), 3, fromRgba.Mem()), QOR_OK);
    ASSERT_EQ(SetArg(read.Get(), 4, fromWords.Mem()), QOR_OK);
    ASSERT_EQ(SetArg(read.Get(), 5, sizes.Mem()), QOR_OK);
    ASSERT_EQ(read->Execute(2, nullptr, global, nullptr), QOR_OK);

    std::vector<unsigned char> host(width * height);
    const qor_size origin[3] = {0, 0, 0}, region[3] = {width, height, 1};
    // The host copy is tightly packed: its pitch is the width, 1366, hence the y * width + x
    // indexing below.
    ASSERT_EQ(device->CopyImageToHost(host.data(), plane.Mem(), origin, region, width, true), QOR_OK);

    EXPECT_EQ(sizes.Read<int>(3), (std::vector<int>{int(words), int(height), int(words)}));
    const auto a = fromRgba.Read<unsigned>(words * height), b = fromWords.Read<unsigned>(words * height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < words; ++x) {
            unsigned expected = 0;
            // The lowest column goes into the lowest byte, as in write_words: word (0, 1) holds 7,
            // 8, 9, 10 and reads 0x0A090807.
            for (unsigned k = 0; k < 4; ++k) expected |= ByteAt(4 * x + k, y) << (8 * k);
            ASSERT_EQ(a[y * words + x], expected) << x << "," << y;
            ASSERT_EQ(b[y * words + x], expected) << x << "," << y;
        }
        for (unsigned x = 0; x < width; ++x) ASSERT_EQ(host[y * width + x], ByteAt(x, y)) << x << "," << y;
    }
    // Padding past the last word, and the unused row, are untouched.
    const auto all = plane.ReadAll();
    const qor_size header = device->GetPlaneHeaderBytes(), pitch = plane.Desc().pitch;
    // In used rows the check starts at byte 4 * 342 = 1368, because bytes 1366 and 1367 were
    // written by the last word. The extra row is checked from its first byte.
    for (unsigned y = 0; y <= height; ++y)
        for (qor_size x = y < height ? 4 * words : 0; x < pitch; ++x)
            ASSERT_EQ(all[header + y * pitch + x], 0) << x << "," << y;

    EXPECT_EQ(device->ReleaseImageView(u32), QOR_OK);
    EXPECT_EQ(device->ReleaseImageView(rgba), QOR_OK);
    EXPECT_EQ(device->ReleaseBufferView(buffer), QOR_OK);
    // The handle is gone after the first release, so a second one is an error and not a silent
    // success.
    EXPECT_EQ(device->ReleaseImageView(u32), QOR_INVALID_ARGUMENT);
}

// Format errors and non-plane memory have different result codes. The handle is checked once at
// the end, so none of the failing calls may have stored anything in it.
TEST(ComputeViews, ViewsNeedAPlaneAndAKnownFormat) {
    Plane plane(PlaneShape{8, 2, 2, 2, QOR_CHANNEL_ORDER_RG, QOR_CHANNEL_TYPE_UINT8});
    void* view = nullptr;
    EXPECT_EQ(Device()->CreateImageView(plane.Mem(), &view, QOR_CHANNEL_ORDER_BGRA, QOR_CHANNEL_TYPE_UINT32),
              QOR_INVALID_FORMAT);
    EXPECT_EQ(Device()->CreateImageView(plane.Mem(), &view, 0, QOR_CHANNEL_TYPE_UINT8), QOR_INVALID_FORMAT);
    Buffer notAPlane(64);
    // The format is a valid one here, which leaves the plain buffer as the only reason to refuse.
    EXPECT_EQ(Device()->CreateImageView(notAPlane.Mem(), &view, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8),
              QOR_INVALID_ARGUMENT);
    EXPECT_EQ(Device()->CreateBufferView(notAPlane.Mem(), &view), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(view, nullptr);
}

}  // namespace
