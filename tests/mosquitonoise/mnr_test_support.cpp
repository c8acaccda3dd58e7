/*
 * Moves bytes and strength records between host memory and device buffers, and paints the noisy
 * picture the classification tests run on. The copies block, so a host vector may be destroyed as
 * soon as its helper returns. Records travel as raw bytes through the same two buffer helpers.
 * Failures are reported with EXPECT, so a helper carries on after one.
 */
#include "mosquitonoise/mnr_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace oxa;

namespace mnr_test {

OxaInterfacePtr<OxaBuffer> NewBuffer(OxaDeviceImpl* device, const Bytes& bytes) {
    OxaInterfacePtr<OxaBuffer> buffer;
    EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, bytes.size(), &buffer), OxaResult::Ok);
    EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, bytes.size(), bytes.data()), OxaResult::Ok);
    return buffer;
}

OxaInterfacePtr<OxaBuffer> NewRecord(OxaDeviceImpl* device, const MnrStrengthInfo& info) {
    Bytes bytes(sizeof info);
    std::memcpy(bytes.data(), &info, sizeof info);
    return NewBuffer(device, bytes);
}

Bytes ReadBuffer(OxaDeviceImpl* device, OxaBuffer* buffer) {
    // Work still queued may write this buffer, so the queue is drained before the copy.
    EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
    Bytes bytes(buffer->GetSize());
    EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, bytes.size(), bytes.data()), OxaResult::Ok);
    return bytes;
}

MnrStrengthInfo ReadRecord(OxaDeviceImpl* device, OxaBuffer* buffer) {
    const Bytes bytes = ReadBuffer(device, buffer);
    MnrStrengthInfo info;
    std::memcpy(&info, bytes.data(), sizeof info);
    return info;
}

void PaintRingingPicture(testing_support::PaddedPlane& plane, int width, int height, unsigned seed) {
    plane.Fill(0xAB);
    std::uint8_t* rows = plane.OnHost();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-3, 3), texture(0, 120);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division makes three flat columns: at width 64, x 0 to 21 gives 30, 22 to 42
            // gives 100 and 43 to 63 gives 170.
            int v = (x * 3 / width) * 70 + 30;
            if ((y / 5) % 4 == 0) v = 230;
            if (x > width / 2 && y > height / 2) v = 60 + texture(random);
            rows[static_cast<std::size_t>(y) * plane.Pitch() + x] = static_cast<std::uint8_t>(std::clamp(v + noise(random), 0, 255));
        }
}

MnrClassifyThresholds DefaultThresholds() { return {35.0f, 7.0f, 8, 8, 1.0f, 0.3f, 8.0f, 4.0f}; }

}  // namespace mnr_test
