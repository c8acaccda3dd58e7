// Non-blocking uploads take the caller's bytes when they are queued.
#include <gtest/gtest.h>

#include "compute_fixture.h"

namespace {

using namespace qor;
using namespace qor::detail;
using namespace compute_test;

// Keeps the in-order queue busy, so uploads queued after it wait.
const char kBusySource[] = R"(
__kernel void busy(__global uint* out, uint rounds) {
    uint v = get_global_id(0);
    for (uint i = 0; i < rounds; ++i) v = v * 1664525u + 1013904223u;
    out[get_global_id(0)] = v;
}
)";

// The kernel is built on the first call and kept for later ones. It runs 1024 items that each
// store one uint, so scratch must hold at least 4096 bytes.
void KeepQueueBusy(const Buffer& scratch) {
    static auto busy = BuildKernel(L"UploadBusy", "busy", kBusySource);
    ASSERT_TRUE(busy);
    const cl_uint rounds = 200000;
    ASSERT_EQ(SetArg(busy.Get(), 0, scratch.Mem()), QOR_OK);
    ASSERT_EQ(SetArg(busy.Get(), 1, rounds), QOR_OK);
    const qor_size global = 1024;
    ASSERT_EQ(busy->Execute(1, nullptr, &global, nullptr), QOR_OK);
}

TEST(ComputeUpload, AnArrayReusedAtOnceStillDeliversItsFirstBytes) {
    constexpr qor_size size = 1 << 20;
    Buffer scratch(1024 * 4), target(size);
    std::vector<unsigned char> bytes(size);
    for (qor_size i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    const auto original = bytes;

    // Has to come before the upload: on an idle queue the copy could finish before the array is
    // overwritten, and the test would then prove nothing.
    KeepQueueBusy(scratch);
    ASSERT_EQ(Device()->CopyBufferFromHost(target.Mem(), 0, bytes.data(), size, false), QOR_OK);
    // If the upload still read from the caller's array when its turn came, the target would hold
    // 0xCC in place of the pattern.
    std::fill(bytes.begin(), bytes.end(), 0xCC);
    ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
    EXPECT_EQ(target.Read<unsigned char>(size), original);
}

TEST(ComputeUpload, ImageRowsReusedAtOnceStillDeliverTheirFirstBytes) {
    // The host pitch is wider than the image, so each row ends in 60 bytes that are outside the
    // copied region.
    constexpr unsigned width = 640, height = 48, hostPitch = 700;
    Plane plane(PlaneShape{width, height, 1, height, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8});
    Buffer scratch(1024 * 4);
    std::vector<unsigned char> rows(hostPitch * height);
    for (qor_size i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(i * 13 + 1);
    const auto original = rows;

    KeepQueueBusy(scratch);
    const qor_size origin[3] = {0, 0, 0}, region[3] = {width, height, 1};
    ASSERT_EQ(Device()->CopyImageFromHost(plane.Mem(), origin, rows.data(), region, hostPitch, false), QOR_OK);
    std::fill(rows.begin(), rows.end(), 0xCC);
    std::vector<unsigned char> back(hostPitch * height, 0);
    // This blocking read is queued behind the upload on the in-order queue, so no separate finish
    // is needed before comparing.
    ASSERT_EQ(Device()->CopyImageToHost(back.data(), plane.Mem(), origin, region, hostPitch, true), QOR_OK);
    // Only the first 640 bytes of each 700-byte row are compared, because the gap bytes are never
    // uploaded.
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            ASSERT_EQ(back[y * hostPitch + x], original[y * hostPitch + x]) << x << "," << y;
}

}  // namespace
