// Pictures, vector fields and buffers of the motion-estimation tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "features/motionestimation/vectors_me2.h"
#include "oxa/buffer.h"
#include "oxa/device_impl.h"

namespace me_test {

// An 8-bit picture, rows packed.
struct Luma {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Luma FlatLuma(int width, int height, std::uint8_t value);
// Smooth random texture plus a little noise.
Luma TexturedLuma(int width, int height, std::mt19937& rng);
// The window at (x0, y0) of picture, edge pixels repeated outside it.
Luma Window(const Luma& picture, int x0, int y0, int width, int height);

oxa::OxaInterfacePtr<oxa::OxaImage> NewPicture(oxa::OxaDeviceImpl* device, const Luma& luma);
void WritePicture(oxa::OxaImage* image, const Luma& luma);

// A field whose vectors are vectors (row by row) and whose companions are companions.
oxa::OxaInterfacePtr<VectorsME2> NewField(oxa::OxaDeviceImpl* device, int width, int height,
                                          const std::vector<MEVector>& vectors = {},
                                          const std::vector<MEVectorAddInfo>& companions = {});
void WriteTexels(oxa::OxaImage* image, const void* texels);
std::vector<MEVector> ReadVectors(oxa::OxaImage* image);
std::vector<MEVectorAddInfo> ReadCompanions(oxa::OxaImage* image);

oxa::OxaInterfacePtr<oxa::OxaBuffer> NewBuffer(oxa::OxaDeviceImpl* device, const void* bytes, std::size_t size);
std::vector<std::uint8_t> ReadBytes(oxa::OxaBuffer* buffer);

// The global coefficients (x, y).
oxa::OxaInterfacePtr<oxa::OxaBuffer> NewCoefficients(oxa::OxaDeviceImpl* device, float x, float y);
// The scene record: value, history bits, third word 0.
oxa::OxaInterfacePtr<oxa::OxaBuffer> NewSceneRecord(oxa::OxaDeviceImpl* device, float value, std::uint32_t history);

}  // namespace me_test

bool operator==(const MEVector& a, const MEVector& b);
bool operator==(const MEVectorAddInfo& a, const MEVectorAddInfo& b);
void PrintTo(const MEVector& v, std::ostream* os);
void PrintTo(const MEVectorAddInfo& v, std::ostream* os);
