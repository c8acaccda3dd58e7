// Device objects and pictures of the mosquito-noise tests.
#pragma once

#include <cstdint>
#include <vector>

#include "features/mosquitonoise/mosquito_noise_units.h"
#include "oxa/device_impl.h"
#include "support/padded_plane.h"

namespace mnr_test {

using Bytes = std::vector<std::uint8_t>;

// A device buffer holding bytes.
oxa::OxaInterfacePtr<oxa::OxaBuffer> NewBuffer(oxa::OxaDeviceImpl* device, const Bytes& bytes);
oxa::OxaInterfacePtr<oxa::OxaBuffer> NewRecord(oxa::OxaDeviceImpl* device, const oxa::MnrStrengthInfo& info);
Bytes ReadBuffer(oxa::OxaDeviceImpl* device, oxa::OxaBuffer* buffer);
oxa::MnrStrengthInfo ReadRecord(oxa::OxaDeviceImpl* device, oxa::OxaBuffer* buffer);

// Flat areas of a few levels, sharp edges and a textured patch, a little
// noise; every padding byte of the plane 0xAB.
void PaintRingingPicture(testing_support::PaddedPlane& plane, int width, int height, unsigned seed);

oxa::MnrClassifyThresholds DefaultThresholds();

}  // namespace mnr_test
