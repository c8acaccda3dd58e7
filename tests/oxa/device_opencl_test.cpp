// The device over the stand-in's OpenCL compute device (PoCL).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oxa/kernel_registry.h"
#include "support/device_fixture.h"

using namespace oxa;

namespace {

// Runs kernels, copies and fills on a real OpenCL device and compares the bytes that the host
// reads back. The tests use the device returned by SharedDevice() and stop at once if it is null.
// KernelOf registers a source text and asks the device for the kernel of the resulting id; the
// kernel tests then bind arguments by index, execute, and read back through a lock or a blocking
// copy. The argument order and integer types must agree with the kernel source, which the C++
// compiler cannot check.
const char kAddOne[] = R"(
__kernel void AddOne(__global const uchar* src, __global uint* dst, int dstPitchWords) {
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= qor_width_r_u32(src) || y >= qor_height(src)) return;
    dst[y * dstPitchWords + x] = qor_readi_r_u32(src, 0, (int2)(x, y)) + 0x01010101u;
}
)";

// The shared device's kernel of source (its entry named name), registered on first use; null without a device.
template <size_t N>
OxaKernel* KernelOf(const wchar_t* idName, const char* name, const char (&source)[N]) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    if (!device) return nullptr;
    // N counts the terminating zero of the literal, so N - 1 is the length of the text.
    const oxa_uint64 id = RegisterKernel(idName, name, N - 1, reinterpret_cast<const oxa_uint8*>(source), "");
    // An id of 0 means that the registration gave nothing to look up.
    return id != 0 ? device->GetKernel(id) : nullptr;
}

// The source is read through an image view that joins four R8 pixels into one 32-bit value, and
// the result is written through a linear buffer view of the other image. Adding 0x01010101 to such
// a value adds one to each of the four pixels.
TEST(DeviceOpenCL, KernelReadsAnImageViewAndWritesABufferView) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    ASSERT_NE(device, nullptr);
    OxaKernel* kernel = KernelOf(L"AddOne", "AddOne", kAddOne);
    ASSERT_NE(kernel, nullptr);

    constexpr int kWidth = 16, kHeight = 4;
    OxaInterfacePtr<OxaImage> src, dst;
    ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, kWidth, kHeight, &src),
              OxaResult::Ok);
    ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, kWidth, kHeight, &dst),
              OxaResult::Ok);
    std::vector<oxa_uint8> pixels(kWidth * kHeight);
    // The largest value is 3 * 63 = 189, so adding one never carries from one byte into the next
    // within a 32-bit word.
    for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = static_cast<oxa_uint8>(3 * i);
    // Host rows are packed at kWidth bytes, whatever pitch the device chose.
    ASSERT_EQ(src->CopyFromHost(OxaSync::Blocking, pixels.data(), pixels.size(), kWidth), OxaResult::Ok);

    ASSERT_EQ(kernel->SetArgImageAs(0, src, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In),
              OxaResult::Ok);
    ASSERT_EQ(kernel->SetArgImageAsBuffer(1, dst, OxaInOut::Out), OxaResult::Ok);
    // The kernel indexes dst as 32-bit words, so the pitch in bytes is divided by 4.
    ASSERT_EQ(kernel->SetArgInt(2, dst->GetPitch() / 4), OxaResult::Ok);
    // One work item handles four pixels, so a row of 16 needs 16 / 4 = 4 items.
    const qor::qor_size global[2] = {kWidth / 4, kHeight};
    ASSERT_EQ(kernel->Execute(2, nullptr, global, nullptr), OxaResult::Ok);

    void* mapped = nullptr;
    ASSERT_EQ(dst->Lock(OxaLock::Read, &mapped), OxaResult::Ok);
    const auto* out = static_cast<const oxa_uint8*>(mapped);
    // The two sides have different strides: the mapped rows use the device pitch, the source
    // vector uses kWidth. Pixel (5, 1) is source index 21 with value 63, so 64 is expected.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(out[y * dst->GetPitch() + x], static_cast<oxa_uint8>(pixels[y * kWidth + x] + 1)) << x << "," << y;
    EXPECT_EQ(dst->Unlock(), OxaResult::Ok);
}

TEST(DeviceOpenCL, PooledImagesAndBuffersKeepTheirBytesThroughCopies) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    ASSERT_NE(device, nullptr);
    OxaInterfacePtr<OxaBuffer> buffer;
    ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, 8, &buffer), OxaResult::Ok);
    const oxa_uint8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(buffer->CopyFromHost(OxaSync::Blocking, sizeof(bytes), bytes), OxaResult::Ok);
    OxaInterfacePtr<OxaBuffer> clone;
    *&clone = buffer->Clone(OxaMemoryFlags::ReadWrite);
    // The statement above stores the returned pointer through the address of clone, which takes
    // over the reference that comes with it.
    ASSERT_FALSE(clone.IsNull());
    oxa_uint8 back[8] = {};
    ASSERT_EQ(clone->CopyToHost(OxaSync::Blocking, sizeof(back), back), OxaResult::Ok);
    EXPECT_EQ(std::memcmp(back, bytes, sizeof(bytes)), 0);

    OxaInterfacePtr<OxaImage> image;
    ASSERT_EQ(device->AllocImage(OxaChannelOrder::RG, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, 8, 2, &image),
              OxaResult::Ok);
    EXPECT_EQ(image->GetPixelSize(), 2);
    const float color[4] = {10, 20, 0, 0};
    // Zero width and height stand for the rest of the image, so both rows are filled.
    ASSERT_EQ(image->Fill(0, 0, 0, 0, color), OxaResult::Ok);
    void* mapped = nullptr;
    ASSERT_EQ(image->Lock(OxaLock::Read, &mapped), OxaResult::Ok);
    // Byte 15 of the second row is the second channel of the last pixel, 7 * 2 + 1, so this checks
    // the far corner of the fill and the order of the channels.
    EXPECT_EQ(static_cast<oxa_uint8*>(mapped)[image->GetPitch() + 15], 20);
    EXPECT_EQ(image->Unlock(), OxaResult::Ok);
}

// Each item works a while, then stores value in its byte.
const char kSlowSet[] = R"(
__kernel void SlowSet(__global uchar* dst, __global uint* spare, uint value, uint spins) {
    const int i = get_global_id(0);
    uint x = value + (uint)i;
    for (uint k = 0; k < spins; ++k) x = x * 1664525u + 1013904223u;
    spare[i] = x;
    dst[i] = (uchar)value;
}
)";

// The slow kernel stores 7 in the image on the side queue, and a fill with 9 follows on the main
// queue. If the pool handed the image out without ordering the queues, late 7s could land on top
// of the 9s.
TEST(DeviceOpenCL, AnImageReleasedDuringSideWorkIsWrittenAgainOnlyAfterIt) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    ASSERT_NE(device, nullptr);
    OxaKernel* kernel = KernelOf(L"SlowSet", "SlowSet", kSlowSet);
    ASSERT_NE(kernel, nullptr);
    constexpr int kWidth = 64;
    OxaInterfacePtr<OxaImage> image;
    OxaInterfacePtr<OxaBuffer> spare;
    ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, kWidth, 1, &image),
              OxaResult::Ok);
    // The kernel writes one 32-bit word per item, hence four bytes each. Storing the loop's result
    // there keeps the loop from being dropped as dead code.
    ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, 4 * kWidth, &spare), OxaResult::Ok);
    // Kept as a raw pointer so that it can be compared after the reference is gone; it holds
    // nothing alive.
    OxaImage* const first = image.Get();
    ASSERT_EQ(device->BeginSideWork(), OxaResult::Ok);
    ASSERT_EQ(kernel->SetArgImageAsBuffer(0, image, OxaInOut::Out), OxaResult::Ok);
    ASSERT_EQ(kernel->SetArgBuffer(1, spare, OxaInOut::Out), OxaResult::Ok);
    ASSERT_EQ(kernel->SetArgInt(2, oxa_uint32{7}), OxaResult::Ok);
    // The spin count makes the kernel slow enough to be likely still running when the image is
    // released and filled.
    ASSERT_EQ(kernel->SetArgInt(3, oxa_uint32{100000}), OxaResult::Ok);
    const qor::qor_size global[1] = {kWidth};
    ASSERT_EQ(kernel->Execute(1, nullptr, global, nullptr), OxaResult::Ok);
    ASSERT_EQ(device->EndSideWork(), OxaResult::Ok);
    // EndSideWork does not need to wait for the kernel, so this release can come while the image
    // is still being written.
    image.Release();
    // The pool hands the same image out again; the fill on the main queue comes after the side work.
    ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, kWidth, 1, &image),
              OxaResult::Ok);
    // The ordering is put to the test only if the same image comes back, as a fresh one would hold
    // 9s in any case.
    EXPECT_EQ(image.Get(), first);
    const float nine[4] = {9, 9, 9, 9};
    ASSERT_EQ(image->Fill(0, 0, kWidth, 1, nine), OxaResult::Ok);
    ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
    std::vector<oxa_uint8> bytes(kWidth);
    ASSERT_EQ(image->CopyToHost(OxaSync::Blocking, bytes.data(), bytes.size(), kWidth), OxaResult::Ok);
    // A single 7 among the bytes would mean that the kernel wrote after the fill.
    EXPECT_EQ(bytes, std::vector<oxa_uint8>(kWidth, 9));
}

}  // namespace
