// Plane buffers are host memory mapped for their life, and a released one is
// used again, once the queue has run past its release, for the next plane of
// its size, zero-filled like a new one.
#include <gtest/gtest.h>

#include <cstring>

#include "compute/plane_layout.h"
#include "compute_fixture.h"

namespace {

using namespace qor;
using namespace qor::detail;
using namespace compute_test;

const PlaneShape kShape{40, 6, 1, 6, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8};

TEST(ComputePlaneRows, AreTheBytesTheDeviceReadsAndWrites) {
    Plane plane(kShape);
    unsigned char* rows = Device()->PlaneRows(plane.Mem());
    ASSERT_NE(rows, nullptr);
    rows[plane.Desc().pitch + 3] = 77;
    const qor_size origin[3] = {3, 1, 0}, region[3] = {1, 1, 1};
    unsigned char read = 0;
    ASSERT_EQ(Device()->CopyImageToHost(&read, plane.Mem(), origin, region, 1, true), QOR_OK);
    EXPECT_EQ(read, 77);
    const float white[4] = {255, 255, 255, 255};
    ASSERT_EQ(Device()->FillImage(plane.Mem(), origin, region, white), QOR_OK);
    ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
    EXPECT_EQ(rows[plane.Desc().pitch + 3], 255);
    EXPECT_EQ(Device()->PlaneRows(nullptr), nullptr);
}

TEST(ComputePlaneRows, AReusedPlaneIsZeroFilledAndDescribesItsNewShape) {
    cl_mem first = nullptr;
    PlaneDescriptor desc{};
    ASSERT_EQ(Device()->CreatePlane(kShape, &first, &desc), QOR_OK);
    std::memset(Device()->PlaneRows(first), 0x5A, static_cast<qor_size>(desc.pitch) * desc.rowsAllocated);
    Device()->ReleasePlane(first);
    ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
    // Same bytes, another shape: 20 two-byte pixels a row.
    const PlaneShape other{20, 6, 2, 6, QOR_CHANNEL_ORDER_RG, QOR_CHANNEL_TYPE_UINT8};
    Plane plane(other);
    EXPECT_EQ(plane.Mem(), first);
    PlaneDescriptor found{};
    ASSERT_TRUE(Device()->FindPlane(plane.Mem(), &found));
    EXPECT_EQ(found.width, 20u);
    const std::vector<unsigned char> bytes = plane.ReadAll();
    EXPECT_EQ(std::memcmp(bytes.data(), &found, sizeof(found)), 0);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + sizeof(found), bytes.end()),
              std::vector<unsigned char>(bytes.size() - sizeof(found), 0));
}

TEST(ComputePlaneRows, TheNewestReleaseIsKeptOverOldSizes) {
    // More released planes of sizes asked for no more than the device keeps, then one of a new size.
    for (qor_uint32 rows = 101; rows <= 116; ++rows) {
        Plane old(PlaneShape{64, rows, 1, rows, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8});
    }
    const PlaneShape shape{64, 117, 1, 117, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8};
    cl_mem released = nullptr;
    {
        Plane plane(shape);
        released = plane.Mem();
    }
    ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
    Plane again(shape);
    EXPECT_EQ(again.Mem(), released);
}

}  // namespace
