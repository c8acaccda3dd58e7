// The vector field of one pyramid level: its two images, getters and lifetime.
#include "features/motionestimation/vectors_me2.h"

#include "support/fake_device_fixture.h"

using namespace oxa;
using testing_support::FakeDeviceTest;

namespace {

using VectorsME2Test = FakeDeviceTest;

// Both images have one 4-byte texel per block, 120 x 68 here. Their pitch must agree too, not just
// their size.
TEST_F(VectorsME2Test, CreateMakesTwoEqualRgba8ImagesOfTheBlockGrid) {
    OxaInterfacePtr<VectorsME2> field;
    ASSERT_EQ(VectorsME2::Create(device.get(), 120, 68, 16, 16, 0.5f, &field), OxaResult::Ok);
    // The new field has a single reference, and it belongs to the caller's pointer.
    EXPECT_EQ(static_cast<VectorsME2Impl*>(field.Get())->GetRefCount(), 1u);
    OxaImage* vectors = field->GetVectorsImage();
    OxaImage* addInfo = field->GetAddInfoImage();
    ASSERT_NE(vectors, nullptr);
    ASSERT_NE(addInfo, nullptr);
    EXPECT_NE(vectors, addInfo);
    for (OxaImage* image : {vectors, addInfo}) {
        EXPECT_EQ(image->GetChannelOrder(), OxaChannelOrder::RGBA);
        EXPECT_EQ(image->GetChannelType(), OxaChannelType::UnsignedInt8);
        EXPECT_EQ(image->GetPixelSize(), 4);
        EXPECT_EQ(image->GetWidth(), 120);
        EXPECT_EQ(image->GetHeight(), 68);
    }
    EXPECT_EQ(vectors->GetPitch(), addInfo->GetPitch());
    EXPECT_EQ(field->GetBlockWidth(), 16u);
    EXPECT_EQ(field->GetBlockHeight(), 16u);
    EXPECT_EQ(field->GetReserved0(), 0u);
    EXPECT_EQ(field->GetReserved1(), 0u);
    EXPECT_EQ(field->GetScale(), 0.5f);

    // QueryInterface hands out a pointer without taking a reference, so found must not be
    // released. The count of 1 at the end confirms it. The field does not answer to the image id,
    // although it holds two images.
    void* found = nullptr;
    ASSERT_EQ(field->QueryInterface(VectorsME2::IID(), &found), OxaResult::Ok);
    EXPECT_EQ(found, field.Get());
    ASSERT_EQ(field->QueryInterface(OxaInterface::IID(), &found), OxaResult::Ok);
    EXPECT_EQ(found, static_cast<OxaInterface*>(field.Get()));
    EXPECT_EQ(field->QueryInterface(OxaImage::IID(), &found), OxaResult::NoInterface);
    EXPECT_EQ(static_cast<VectorsME2Impl*>(field.Get())->GetRefCount(), 1u);
}

TEST_F(VectorsME2Test, LastReleaseReturnsTheImagesNotHeldElsewhereToThePool) {
    OxaInterfacePtr<VectorsME2> field;
    ASSERT_EQ(VectorsME2::Create(device.get(), 8, 6, 8, 8, 2.0f, &field), OxaResult::Ok);
    // This second holder keeps the vectors image out of the pool when the field goes. Only the
    // companion image returns at first, and the vectors image follows with kept.Release().
    OxaInterfacePtr<OxaImage> kept = field->GetVectorsImage();
    // Read after Create, so the checks below count only the images that come back.
    const qor::qor_size freeBefore = device->GetFreeImageCount();
    field.Release();
    EXPECT_EQ(device->GetFreeImageCount(), freeBefore + 1);
    EXPECT_EQ(kept->GetWidth(), 8);
    kept.Release();
    EXPECT_EQ(device->GetFreeImageCount(), freeBefore + 2);
}

// A missing device or a missing out pointer is refused. The pool stays empty, so no image was made
// and then handed back on the way.
TEST_F(VectorsME2Test, CreateWithoutDeviceOrOutMakesNothing) {
    VectorsME2* out = nullptr;
    EXPECT_EQ(VectorsME2::Create(nullptr, 8, 8, 8, 8, 1.0f, &out), OxaResult::InvalidPointer);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(VectorsME2::Create(device.get(), 8, 8, 8, 8, 1.0f, nullptr), OxaResult::InvalidPointer);
    EXPECT_EQ(device->GetFreeImageCount(), 0u);
}

}  // namespace
