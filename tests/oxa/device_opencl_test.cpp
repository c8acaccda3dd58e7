// The device over the stand-in's OpenCL compute device (PoCL).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oxa/kernel_registry.h"
#include "support/device_fixture.h"

using namespace oxa;

namespace {

const char kAddOne[] = R"(
__kernel void AddOne(__global const uchar* src, __global uint* dst, int dstPitchWords) {
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= qor_width_r_u32(src) || y >= qor_height(src)) return;
    dst[y * dstPitchWords + x] = qor_readi_r_u32(src, 0, (int2)(x, y)) + 0x01010101u;
}
)";

TEST(DeviceOpenCL, KernelReadsAnImageViewAndWritesABufferView) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    ASSERT_NE(device, nullptr);
    const oxa_uint64 id = RegisterKernel(L"AddOne", "AddOne", sizeof(kAddOne) - 1,
                                         reinterpret_cast<const oxa_uint8*>(kAddOne), "");
    ASSERT_NE(id, 0u);
    OxaKernel* kernel = device->GetKernel(id);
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
    for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = static_cast<oxa_uint8>(3 * i);
    ASSERT_EQ(src->CopyFromHost(OxaSync::Blocking, pixels.data(), pixels.size(), kWidth), OxaResult::Ok);

    ASSERT_EQ(kernel->SetArgImageAs(0, src, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In),
              OxaResult::Ok);
    ASSERT_EQ(kernel->SetArgImageAsBuffer(1, dst, OxaInOut::Out), OxaResult::Ok);
    ASSERT_EQ(kernel->SetArgInt(2, dst->GetPitch() / 4), OxaResult::Ok);
    const qor::qor_size global[2] = {kWidth / 4, kHeight};
    ASSERT_EQ(kernel->Execute(2, nullptr, global, nullptr), OxaResult::Ok);

    void* mapped = nullptr;
    ASSERT_EQ(dst->Lock(OxaLock::Read, &mapped), OxaResult::Ok);
    const auto* out = static_cast<const oxa_uint8*>(mapped);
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
    ASSERT_EQ(image->Fill(0, 0, 0, 0, color), OxaResult::Ok);
    void* mapped = nullptr;
    ASSERT_EQ(image->Lock(OxaLock::Read, &mapped), OxaResult::Ok);
    EXPECT_EQ(static_cast<oxa_uint8*>(mapped)[image->GetPitch() + 15], 20);
    EXPECT_EQ(image->Unlock(), OxaResult::Ok);
}

}  // namespace
