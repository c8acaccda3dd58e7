// A plane created from host rows holds them after a zeroed header.
#include <gtest/gtest.h>

#include <cstring>

#include "compute/plane_layout.h"
#include "compute_fixture.h"

namespace {

using namespace qor;
using namespace qor::detail;
using namespace compute_test;

TEST(ComputePlaneFrom, HoldsEveryRowAfterItsDescriptor) {
    const PlaneShape shape{33, 5, 2, 7, QOR_CHANNEL_ORDER_RG, QOR_CHANNEL_TYPE_UINT8};
    PlaneDescriptor expected{};
    ASSERT_EQ(MakePlaneDescriptor(shape, &expected), QOR_OK);
    // The buffer covers all 7 allocated rows at the descriptor's pitch, not just 5 rows of 33 * 2
    // = 66 bytes, so row padding and the two rows past the height are compared as well.
    std::vector<unsigned char> pixels(static_cast<qor_size>(expected.pitch) * shape.rowsAllocated);
    // The multiplier is odd, so the pattern repeats only after 256 bytes and rows shifted by less
    // than that do not match.
    for (qor_size i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 29 + 3);

    cl_mem mem = nullptr;
    PlaneDescriptor desc{};
    ASSERT_EQ(Device()->CreatePlaneFrom(shape, pixels.data(), &mem, &desc), QOR_OK);
    EXPECT_EQ(std::memcmp(&desc, &expected, sizeof(desc)), 0);
    PlaneDescriptor found{};
    EXPECT_TRUE(Device()->FindPlane(mem, &found));
    EXPECT_EQ(std::memcmp(&found, &expected, sizeof(found)), 0);

    const qor_size header = Device()->GetPlaneHeaderBytes();
    std::vector<unsigned char> bytes(PlaneBufferBytes(desc, header));
    ASSERT_EQ(Device()->CopyBufferToHost(bytes.data(), mem, 0, bytes.size(), true), QOR_OK);
    EXPECT_EQ(std::memcmp(bytes.data(), &expected, sizeof(expected)), 0);
    // The bytes between the end of the descriptor and the end of the header must be zero, since
    // rows start at the header size and not straight after the descriptor.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + sizeof(expected), bytes.begin() + header),
              std::vector<unsigned char>(header - sizeof(expected), 0));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + header, bytes.end()), pixels);
    Device()->ReleasePlane(mem);

    EXPECT_EQ(Device()->CreatePlaneFrom(shape, nullptr, &mem, &desc), QOR_INVALID_POINTER);
}

}  // namespace
