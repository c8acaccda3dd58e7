/*
 * Builds the search tests' inputs on the host, moves them to and from the device, and gives gtest
 * what it needs to compare and print the results. Pictures start as a Luma, one byte per pixel,
 * and become images through WritePicture; fields and buffers are filled as they are created. Every
 * copy is blocking, so host memory may go as soon as a helper returns. A failed device call is
 * recorded by EXPECT and does not end the test, so a creating helper can return null.
 */
#include "motionestimation/me_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

using namespace oxa;

namespace me_test {

Luma FlatLuma(int width, int height, std::uint8_t value) {
    return Luma{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, value)};
}

// The same generator state gives the same picture: six wave parameters are drawn first, then one
// noise value per pixel, row by row. Changing the order or number of draws also changes whatever
// the caller draws next. The sum stays within about 128 - 110 - 12 = 6 and 128 + 110 + 12 = 250,
// so the clamp does not flatten the texture.
Luma TexturedLuma(int width, int height, std::mt19937& rng) {
    Luma luma = FlatLuma(width, height, 0);
    std::uniform_real_distribution<float> phase(0.0f, 6.3f), freq(0.05f, 0.6f);
    const float fx1 = freq(rng), fy1 = freq(rng), fx2 = freq(rng), fy2 = freq(rng), p1 = phase(rng), p2 = phase(rng);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = 128.0f + 60.0f * std::sin(fx1 * x + fy1 * y + p1) + 50.0f * std::cos(fx2 * x - fy2 * y + p2);
            luma.At(x, y) = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v) + noise(rng), 0, 255));
        }
    return luma;
}

// Coordinates outside the picture repeat its nearest edge pixel: with x0 = -2, output columns 0, 1
// and 2 all read column 0. The picture needs at least one pixel, or the clamp's upper bound falls
// below its lower one.
Luma Window(const Luma& picture, int x0, int y0, int width, int height) {
    Luma out = FlatLuma(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.At(x, y) = picture.pixels[static_cast<std::size_t>(std::clamp(y0 + y, 0, picture.height - 1)) *
                                              picture.width +
                                          std::clamp(x0 + x, 0, picture.width - 1)];
    return out;
}

OxaInterfacePtr<OxaImage> NewPicture(OxaDeviceImpl* device, const Luma& luma) {
    OxaInterfacePtr<OxaImage> image;
    EXPECT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, luma.width, luma.height, &image),
              OxaResult::Ok);
    if (image) WritePicture(image, luma);
    return image;
}

void WritePicture(OxaImage* image, const Luma& luma) {
    EXPECT_EQ(image->CopyFromHost(OxaSync::Blocking, luma.pixels.data(), luma.pixels.size(), luma.width),
              OxaResult::Ok);
}

OxaInterfacePtr<VectorsME2> NewField(OxaDeviceImpl* device, int width, int height,
                                     const std::vector<MEVector>& vectors,
                                     const std::vector<MEVectorAddInfo>& companions) {
    OxaInterfacePtr<VectorsME2> field;
    EXPECT_EQ(VectorsME2::Create(device, width, height, 16, 16, 1.0f, &field), OxaResult::Ok);
    if (!field) return field;
    // Serves both images, as a vector and a companion each take 4 bytes per texel.
    const std::vector<MEVector> zeros(static_cast<std::size_t>(width) * height, MEVector{0, 0});
    WriteTexels(field->GetVectorsImage(), vectors.empty() ? zeros.data() : vectors.data());
    WriteTexels(field->GetAddInfoImage(),
                companions.empty() ? static_cast<const void*>(zeros.data()) : companions.data());
    return field;
}

// The image sets the size, so texels must hold width x height x 4 bytes, rows packed without
// padding.
void WriteTexels(OxaImage* image, const void* texels) {
    const qor_size size = static_cast<qor_size>(image->GetWidth()) * image->GetHeight() * 4;
    EXPECT_EQ(image->CopyFromHost(OxaSync::Blocking, texels, size, image->GetWidth() * 4), OxaResult::Ok);
}

// T must be 4 bytes, to agree with the row pitch.
template <class T>
std::vector<T> ReadTexels(OxaImage* image) {
    std::vector<T> out(static_cast<std::size_t>(image->GetWidth()) * image->GetHeight());
    EXPECT_EQ(image->CopyToHost(OxaSync::Blocking, out.data(), out.size() * sizeof(T), image->GetWidth() * 4),
              OxaResult::Ok);
    return out;
}

std::vector<MEVector> ReadVectors(OxaImage* image) { return ReadTexels<MEVector>(image); }
std::vector<MEVectorAddInfo> ReadCompanions(OxaImage* image) { return ReadTexels<MEVectorAddInfo>(image); }

OxaInterfacePtr<OxaBuffer> NewBuffer(OxaDeviceImpl* device, const void* bytes, std::size_t size) {
    OxaInterfacePtr<OxaBuffer> buffer;
    EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::None, size, &buffer), OxaResult::Ok);
    if (buffer) {
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, size, bytes), OxaResult::Ok);
    }
    return buffer;
}

std::vector<std::uint8_t> ReadBytes(OxaBuffer* buffer) {
    std::vector<std::uint8_t> bytes(buffer->GetSize());
    EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, bytes.size(), bytes.data()), OxaResult::Ok);
    return bytes;
}

OxaInterfacePtr<OxaBuffer> NewCoefficients(OxaDeviceImpl* device, float x, float y) {
    const float xy[2] = {x, y};
    return NewBuffer(device, xy, sizeof xy);
}

OxaInterfacePtr<OxaBuffer> NewSceneRecord(OxaDeviceImpl* device, float value, std::uint32_t history) {
    std::uint32_t words[3] = {0, history, 0};
    // Copies the float's bits: 1.0f is stored as 0x3F800000, not as the integer 1.
    std::memcpy(&words[0], &value, 4);
    return NewBuffer(device, words, sizeof words);
}

}  // namespace me_test

// Outside me_test because std::vector's comparison and gtest find these by argument-dependent
// lookup, which searches the namespace of the vector type.
bool operator==(const MEVector& a, const MEVector& b) { return a.x == b.x && a.y == b.y; }
bool operator==(const MEVectorAddInfo& a, const MEVectorAddInfo& b) {
    return a.bestSad == b.bestSad && a.confidence == b.confidence;
}
void PrintTo(const MEVector& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
void PrintTo(const MEVectorAddInfo& v, std::ostream* os) { *os << "{sad " << v.bestSad << ", conf " << v.confidence << "}"; }
