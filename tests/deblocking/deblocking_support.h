// Pictures and device objects of the deblocking tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "oxa/buffer.h"
#include "oxa/device_impl.h"
#include "oxa/frame_impl.h"

namespace deblocking_test {

using Bytes = std::vector<std::uint8_t>;

// Packed NV12 pixels: width x height luma, then width / 2 x height / 2 chroma pairs.
struct Picture {
    int width;
    int height;
    Bytes y;
    Bytes uv;
    int UVRowBytes() const { return width / 2 * 2; }
    int UVRows() const { return height / 2; }
    std::uint8_t& Y(int x, int row) { return y[static_cast<std::size_t>(row) * width + x]; }
    std::uint8_t& UV(int byte, int row) { return uv[static_cast<std::size_t>(row) * UVRowBytes() + byte]; }
};

// Every luma sample luma, every chroma sample chroma.
Picture FlatPicture(int width, int height, std::uint8_t luma = 100, std::uint8_t chroma = 128);
// Flat 8 x 8 blocks of random levels (luma and chroma blocks alike), a little
// noise, and a few strong lines: the kind of picture every test of the
// boundaries takes.
Picture BlockyPicture(int width, int height, unsigned seed);

std::unique_ptr<oxa::OxaFrameImpl> NewFrame(oxa::OxaDeviceImpl* device, int width, int height);
void Upload(oxa::OxaFrameImpl& frame, const Picture& picture);
Picture Download(oxa::OxaDeviceImpl* device, oxa::OxaFrameImpl& frame);

// A device buffer whose bytes are all fill.
oxa::OxaInterfacePtr<oxa::OxaBuffer> NewBuffer(oxa::OxaDeviceImpl* device, std::size_t bytes, std::uint8_t fill = 0);
Bytes ReadBuffer(oxa::OxaDeviceImpl* device, oxa::OxaBuffer* buffer);

}  // namespace deblocking_test
