/*
 * Moves pixels between device images and byte vectors with blocking copies, so the bytes are
 * complete on return. The row pitch passed to each copy is the packed row size from RowBytes,
 * which keeps any padding out of the vectors. NewPlaneWith allocates an image and fills it through
 * WritePlane; PatternFor makes contents of the right size for it.
 */
#include "support/plane_bytes.h"

#include <gtest/gtest.h>


namespace testing_support {

namespace {
std::size_t RowBytes(oxa::OxaImage* image) {
    return static_cast<std::size_t>(image->GetWidth()) * static_cast<std::size_t>(image->GetPixelSize());
}
}  // namespace

std::vector<std::uint8_t> ReadPlane(oxa::OxaImage* image) {
    const std::size_t row = RowBytes(image);
    const auto height = static_cast<std::size_t>(image->GetHeight());
    std::vector<std::uint8_t> pitched(height * row);
    EXPECT_EQ(image->CopyToHost(oxa::OxaSync::Blocking, pitched.data(), pitched.size(), static_cast<oxa::oxa_int>(row)),
              oxa::OxaResult::Ok);
    return pitched;
}

void WritePlane(oxa::OxaImage* image, const std::vector<std::uint8_t>& bytes) {
    // A mismatch returns here, before the copy could read past the end of bytes.
    ASSERT_EQ(bytes.size(), RowBytes(image) * static_cast<std::size_t>(image->GetHeight()));
    ASSERT_EQ(image->CopyFromHost(oxa::OxaSync::Blocking, bytes.data(), bytes.size(),
                                  static_cast<oxa::oxa_int>(RowBytes(image))),
              oxa::OxaResult::Ok);
}

oxa::OxaInterfacePtr<oxa::OxaImage> NewPlaneWith(oxa::OxaDevice* device, int width, int height,
                                                const std::vector<std::uint8_t>& bytes, oxa::OxaChannelOrder order) {
    oxa::OxaInterfacePtr<oxa::OxaImage> image;
    EXPECT_EQ(device->AllocImage(order, oxa::OxaChannelType::UnsignedInt8, oxa::OxaTilingMode::Linear,
                                 oxa::OxaMemoryFlags::None, width, height, &image),
              oxa::OxaResult::Ok);
    // After a failed allocation the null pointer is returned, so callers may get one.
    if (!image.IsNull()) WritePlane(image.Get(), bytes);
    return image;
}

std::vector<std::uint8_t> PatternFor(oxa::OxaImage* image, int seed) {
    std::vector<std::uint8_t> bytes(RowBytes(image) * static_cast<std::size_t>(image->GetHeight()));
    // Byte 5 of seed 1 is 35 + 31 + 1 = 67. i * 7 alone would repeat every 256 bytes; over that
    // distance i / 5 grows by 51 or 52.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed * 31 + i / 5);
    return bytes;
}

}  // namespace testing_support
