// Pixels of device images as tightly packed bytes (rows of width x pixel size).
#pragma once

#include <cstdint>
#include <vector>

#include "oxa/device.h"
#include "oxa/image.h"

namespace testing_support {

std::vector<std::uint8_t> ReadPlane(oxa::OxaImage* image);
// bytes: exactly the image's packed size.
void WritePlane(oxa::OxaImage* image, const std::vector<std::uint8_t>& bytes);
// A new 8-bit image (R unless order says otherwise) of width x height holding
// bytes (packed rows).
oxa::OxaInterfacePtr<oxa::OxaImage> NewPlaneWith(oxa::OxaDevice* device, int width, int height,
                                                const std::vector<std::uint8_t>& bytes,
                                                oxa::OxaChannelOrder order = oxa::OxaChannelOrder::R);
// The image's packed size filled with a pattern that differs per seed.
std::vector<std::uint8_t> PatternFor(oxa::OxaImage* image, int seed);

}  // namespace testing_support
