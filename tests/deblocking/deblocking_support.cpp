/*
 * Builds test pictures in host memory and carries pixels and raw bytes between host vectors and
 * device objects. A test makes a Picture, uploads it into a new NV12 frame, runs its units and
 * downloads the frame as another Picture to compare. Allocations and buffer copies are checked
 * with EXPECT, because ASSERT cannot be used in a function that returns a value; a failure is
 * recorded and the helper carries on.
 */
#include "deblocking/deblocking_support.h"

#include <gtest/gtest.h>

#include <random>

#include "support/plane_bytes.h"

using namespace oxa;

namespace deblocking_test {

Picture FlatPicture(int width, int height, std::uint8_t luma, std::uint8_t chroma) {
    Picture p{width, height, {}, {}};
    p.y.assign(static_cast<std::size_t>(width) * height, luma);
    // Chroma sizes round down: 45 x 37 gives 18 rows of 44 bytes.
    p.uv.assign(static_cast<std::size_t>(p.UVRowBytes()) * p.UVRows(), chroma);
    return p;
}

Picture BlockyPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Picture p = FlatPicture(width, height);
    // A level per block from a hash of its number.
    const auto level = [&](int block, int salt) {
        unsigned h = seed * 7919u + static_cast<unsigned>(block * 31 + salt);
        h ^= h >> 16;
        h *= 0x45D9F3Bu;
        h ^= h >> 16;
        // Levels are 28 .. 227, which keeps luma within 95 .. 148 and chroma within 114 .. 141, so
        // no cast to a byte wraps.
        return static_cast<int>(h % 200) + 28;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random() % 5) - 2;
            p.Y(x, y) = static_cast<std::uint8_t>(level((y / 8) * 1000 + x / 8, 0) / 4 + 90 + noise);
        }
    // A chroma block is 8 pairs, 16 bytes; the salt b & 1 gives U and V levels of their own.
    for (int y = 0; y < p.UVRows(); ++y)
        for (int b = 0; b < p.UVRowBytes(); ++b)
            p.UV(b, y) = static_cast<std::uint8_t>(level((y / 8) * 1000 + b / 16, b & 1) / 8 + 112 +
                                                   static_cast<int>(random() % 3) - 1);
    // Strong lines: a vertical one on a block boundary and a horizontal one inside blocks.
    for (int y = 0; y < height; ++y)
        if (width > 23) p.Y(23, y) = 250;
    // Written after the column, so the crossing at (23, 13) holds 10.
    for (int x = 0; x < width; ++x)
        if (height > 13) p.Y(x, 13) = 10;
    return p;
}

std::unique_ptr<OxaFrameImpl> NewFrame(OxaDeviceImpl* device, int width, int height) {
    auto frame = std::make_unique<OxaFrameImpl>(OxaFrameFormat::NV12, OxaFrameType::Progressive, width, height);
    EXPECT_EQ(frame->AllocatePlanes(device, OxaEnumeratePlanes(OxaFrameFormat::NV12, OxaFrameType::Progressive)),
              OxaResult::Ok);
    return frame;
}

void Upload(OxaFrameImpl& frame, const Picture& picture) {
    testing_support::WritePlane(frame.GetPlane(OxaPlaneId::PlaneY), picture.y);
    testing_support::WritePlane(frame.GetPlane(OxaPlaneId::PlaneUV), picture.uv);
}

Picture Download(OxaDeviceImpl* device, OxaFrameImpl& frame) {
    // Queued work has to end before the planes are read.
    EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
    return Picture{frame.GetWidth(), frame.GetHeight(), testing_support::ReadPlane(frame.GetPlane(OxaPlaneId::PlaneY)),
                   testing_support::ReadPlane(frame.GetPlane(OxaPlaneId::PlaneUV))};
}

OxaInterfacePtr<OxaBuffer> NewBuffer(OxaDeviceImpl* device, std::size_t bytes, std::uint8_t fill) {
    OxaInterfacePtr<OxaBuffer> buffer;
    EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::HostNoAccess, bytes, &buffer), OxaResult::Ok);
    const Bytes filled(bytes, fill);
    // The copy is blocking because its source vector dies when the function returns.
    EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, bytes, filled.data()), OxaResult::Ok);
    return buffer;
}

Bytes ReadBuffer(OxaDeviceImpl* device, OxaBuffer* buffer) {
    EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
    Bytes bytes(buffer->GetSize());
    EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, bytes.size(), bytes.data()), OxaResult::Ok);
    return bytes;
}

}  // namespace deblocking_test
