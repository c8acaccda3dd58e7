// Frames: plane descriptors, attaching, allocating, sharing, moving, and
// InitFrame from host surfaces.
#include <gtest/gtest.h>

#include "oxa/frame_impl.h"
#include "oxa/frame_storage.h"
#include "support/counting_image.h"
#include "support/device_fixture.h"
#include "support/fake_device_fixture.h"
#include "support/plane_bytes.h"
#include "support/scripted_filter.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Reads the count through Acquire and Release alone, since Release returns the new count. With one
// holder the count goes 1, 2, 1 and the result is 1. The image must be non-null and already held
// by someone, otherwise this Release would be the last one.
oxa_uint32 CountOf(OxaImage* image) {
    image->Acquire();
    return image->Release();
}

// An NV12 frame holding counting images of the right descriptors.
struct CountedNv12 {
    // Builds both images to fit the frame's descriptors. The UV size uses integer division, so odd
    // sizes round down. When the constructor ends, the frame is the sole holder of both images.
    CountedNv12(int width, int height) : frame(OxaFrameFormat::NV12, OxaFrameType::Progressive, width, height) {
        y = CountingImage::Create(&yLog, OxaChannelOrder::R, width, height);
        uv = CountingImage::Create(&uvLog, OxaChannelOrder::RG, width / 2, height / 2);
        frame.AttachPlaneInternal(OxaPlaneId::PlaneY, y);
        frame.AttachPlaneInternal(OxaPlaneId::PlaneUV, uv);
        // Drops the creator's reference. Attaching raised the count to 2, so the frame's reference
        // remains and tests can expect a count of 1.
        y->Release();
        uv->Release();
    }
    // Declared before the frame because members are destroyed in reverse order: the frame's
    // destructor releases the images, which still report to these logs.
    RefLog yLog, uvLog;
    // Borrowed pointers, valid while some frame holds the image. Detaching the plane from its last
    // frame leaves them dangling.
    CountingImage* y;
    CountingImage* uv;
    OxaFrameImpl frame;
};

TEST(FrameImpl, ANewFrameIsEmpty) {
    OxaFrameImpl frame;
    EXPECT_EQ(static_cast<oxa_uint32>(frame.GetFormat()), 0u);
    EXPECT_EQ(frame.GetType(), OxaFrameType::Unknown);
    EXPECT_EQ(frame.GetWidth(), 0);
    EXPECT_EQ(frame.GetPlanesSet(), kNoPlanes);
    EXPECT_EQ(frame.GetAllowedPlanes(), kNoPlanes);
    EXPECT_EQ(frame.GetPlanesCount(), 0u);
    // A plane id with nothing attached gives null, not an error.
    EXPECT_EQ(frame.GetPlane(OxaPlaneId{9}), nullptr);
}

TEST(FrameImpl, EnumeratePlanesDependsOnTheFormatOnly) {
    EXPECT_EQ(OxaEnumeratePlanes(OxaFrameFormat::NV12, OxaFrameType::Field), kNv12Planes);
    // 32 is the set that holds just the BGRA plane. The frame type differs from the call above,
    // but the format alone decides the result.
    EXPECT_EQ(OxaEnumeratePlanes(OxaFrameFormat::BGRA, OxaFrameType::Progressive), OxaPlanesSet{32});
    EXPECT_EQ(OxaEnumeratePlanes(OxaFrameFormat{0}, OxaFrameType::Progressive), kNoPlanes);
}

TEST(FrameImpl, AttachPlaneInternalAttachesOnlyImagesThatFitTheDescriptor) {
    RefLog log;
    OxaFrameImpl frame(OxaFrameFormat::NV12, OxaFrameType::Progressive, 1920, 1080);
    CountingImage* quarter = CountingImage::Create(&log, OxaChannelOrder::R, 960, 540);
    // The call returns Ok although the image is refused: 960 x 540 does not fit a Y plane of 1920
    // x 1080. Callers learn about a refusal from GetPlanesSet, not from the result.
    EXPECT_EQ(frame.AttachPlaneInternal(OxaPlaneId::PlaneY, quarter), OxaResult::Ok);
    EXPECT_EQ(frame.GetPlanesSet(), kNoPlanes);
    // Here the size does fit, since UV is 960 x 540, so the channel order alone causes the
    // refusal.
    EXPECT_EQ(frame.AttachPlaneInternal(OxaPlaneId::PlaneUV, quarter), OxaResult::Ok);  // R, not RG
    EXPECT_EQ(frame.GetPlanesSet(), kNoPlanes);
    // A refused image is not acquired even for a moment, so the creator's reference is still the
    // single one and the Release below ends it.
    EXPECT_EQ(log.acquires, 0);
    quarter->Release();

    CountedNv12 odd(1919, 1079);  // UV 959 x 539
    EXPECT_EQ(odd.frame.GetPlanesSet(), kNv12Planes);
    // Attaching null detaches the plane. The frame held the one reference to Y, so the image is
    // destroyed and odd.y must not be used afterwards.
    EXPECT_EQ(odd.frame.AttachPlaneInternal(OxaPlaneId::PlaneY, nullptr), OxaResult::Ok);
    EXPECT_EQ(odd.frame.GetPlanesSet(), kPlaneUV);
    EXPECT_EQ(odd.yLog.destroyed, 1);
}

TEST(FrameImpl, AttachPlaneIsLimitedToTheAllowedPlanes) {
    RefLog log;
    OxaFrameImpl frame(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
    CountingImage* y = CountingImage::Create(&log, OxaChannelOrder::R, 8, 4);
    // The allowed set starts empty, so even PlaneY with a fitting image is refused until
    // SetAllowedPlanes is called.
    for (oxa_uint32 id = 0; id < OxaMaxPlanes; ++id)
        EXPECT_EQ(frame.AttachPlane(OxaPlaneId{id}, y), OxaResult::WrongState) << id;
    frame.SetAllowedPlanes(kPlaneY);
    EXPECT_EQ(frame.AttachPlane(OxaPlaneId::PlaneY, y), OxaResult::Ok);
    // The image would not fit UV either, yet the result is WrongState and not the Ok that
    // AttachPlaneInternal gives for a misfit: the allowed set decides here.
    EXPECT_EQ(frame.AttachPlane(OxaPlaneId::PlaneUV, y), OxaResult::WrongState);
    EXPECT_EQ(frame.GetPlanesSet(), kPlaneY);
    // One reference belongs to this test and one to the frame. The two refused rounds added none.
    EXPECT_EQ(y->GetRefCount(), 2u);
    y->Release();
}

TEST(FrameImpl, MoveFromBetweenSizesHandsOverMetaAndReferences) {
    CountedNv12 src(64, 64);
    // Declared after src on purpose. The moved images keep reporting to src's logs, and locals are
    // destroyed in reverse order, so dst lets go of them while those logs still exist.
    CountedNv12 dst(8, 4);
    // Taken after the setup, so the later comparison shows that the move passes the reference on
    // without an extra Acquire.
    const int acquires = src.yLog.acquires;
    EXPECT_EQ(dst.frame.MoveFrom(&src.frame), OxaResult::Ok);
    EXPECT_EQ(dst.frame.GetWidth(), 64);
    EXPECT_EQ(dst.frame.GetHeight(), 64);
    EXPECT_EQ(dst.frame.GetPlane(OxaPlaneId::PlaneY), src.y);
    EXPECT_EQ(dst.frame.GetPlanesSet(), kNv12Planes);
    EXPECT_EQ(src.frame.GetPlanesSet(), kNoPlanes);
    EXPECT_EQ(src.frame.GetPlane(OxaPlaneId::PlaneY), nullptr);
    EXPECT_EQ(src.y->GetRefCount(), 1u);
    EXPECT_EQ(src.yLog.acquires, acquires);
    // The 8 x 4 images cannot stay in a frame that is now 64 x 64, so the move releases both of
    // the old planes.
    EXPECT_EQ(dst.yLog.destroyed, 1);
    EXPECT_EQ(dst.uvLog.destroyed, 1);
}

TEST(FrameImpl, MoveFromOfTheSameMetaReplacesOnlyTheSourcesPlanes) {
    CountedNv12 src(8, 4);
    CountedNv12 dst(8, 4);
    // Leaves the source with Y alone, so the move has one plane to hand over and one gap.
    src.frame.AttachPlaneInternal(OxaPlaneId::PlaneUV, nullptr);
    EXPECT_EQ(dst.frame.MoveFrom(&src.frame), OxaResult::Ok);
    EXPECT_EQ(dst.frame.GetPlane(OxaPlaneId::PlaneY), src.y);
    // With equal meta a gap in the source does not clear the destination: its own UV stays, and
    // just the replaced Y is destroyed. Between different sizes both old planes go.
    EXPECT_EQ(dst.frame.GetPlane(OxaPlaneId::PlaneUV), dst.uv);
    EXPECT_EQ(dst.yLog.destroyed, 1);
    EXPECT_EQ(dst.uvLog.destroyed, 0);
    // A null source counts as a meta mismatch, not as an invalid pointer.
    EXPECT_EQ(dst.frame.MoveFrom(nullptr), OxaResult::MetaMismatch);
}

TEST(FrameImpl, MoveFromAFrameOntoItselfChangesNothing) {
    CountedNv12 frame(8, 4);
    // The frame holds the sole reference to each image. A move that released the destination's
    // planes first would destroy the images it is about to take.
    EXPECT_EQ(frame.frame.MoveFrom(&frame.frame), OxaResult::Ok);
    EXPECT_EQ(frame.frame.GetPlanesSet(), kNv12Planes);
    EXPECT_EQ(frame.frame.GetPlane(OxaPlaneId::PlaneY), frame.y);
    EXPECT_EQ(frame.y->GetRefCount(), 1u);
}

TEST(FrameImpl, MoveFromOfAnImageBothFramesHoldKeepsOneReference) {
    CountedNv12 src(8, 4);
    OxaFrameImpl dst(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
    // Makes dst a second holder of the image that the source is about to hand over.
    dst.AttachPlaneInternal(OxaPlaneId::PlaneY, src.y);
    EXPECT_EQ(src.y->GetRefCount(), 2u);
    EXPECT_EQ(dst.MoveFrom(&src.frame), OxaResult::Ok);
    // Two references meet in one plane slot. One has to be dropped, so the count goes from 2 to 1;
    // keeping both would leak the image.
    EXPECT_EQ(src.y->GetRefCount(), 1u);
}

TEST(FrameImpl, ReleasingOrDestroyingAFrameReleasesItsPlanes) {
    RefLog log;
    CountingImage* y = CountingImage::Create(&log, OxaChannelOrder::R, 8, 4);
    {
        OxaFrameImpl frame(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
        frame.AttachPlaneInternal(OxaPlaneId::PlaneY, y);
        frame.ReleasePlanes();
        EXPECT_EQ(frame.GetPlanesSet(), kNoPlanes);
        EXPECT_EQ(y->GetRefCount(), 1u);
        // Attached again so that the end of the scope has a reference to drop. The test's own
        // reference keeps the image alive, so its count can be read after the frame is gone.
        frame.AttachPlaneInternal(OxaPlaneId::PlaneY, y);
    }
    EXPECT_EQ(y->GetRefCount(), 1u);
    y->Release();
    EXPECT_EQ(log.destroyed, 1);
}

class FrameOnDevice : public FakeDeviceTest {};

TEST_F(FrameOnDevice, AllocatePlanesMakesImagesOfTheDescriptors) {
    OxaFrameImpl frame(OxaFrameFormat::NV12, OxaFrameType::Progressive, 720, 480);
    EXPECT_EQ(frame.AllocatePlanes(nullptr, kNv12Planes), OxaResult::InvalidPointer);
    // An empty set is a valid request that allocates nothing, whereas a null device is an error.
    EXPECT_EQ(frame.AllocatePlanes(device.get(), kNoPlanes), OxaResult::Ok);
    ASSERT_EQ(frame.AllocatePlanes(device.get(), kNv12Planes), OxaResult::Ok);
    OxaImage* y = frame.GetPlane(OxaPlaneId::PlaneY);
    OxaImage* uv = frame.GetPlane(OxaPlaneId::PlaneUV);
    ASSERT_NE(y, nullptr);
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(y->GetChannelOrder(), OxaChannelOrder::R);
    EXPECT_EQ(y->GetWidth(), 720);
    EXPECT_EQ(y->GetHeight(), 480);
    EXPECT_EQ(uv->GetChannelOrder(), OxaChannelOrder::RG);
    EXPECT_EQ(uv->GetWidth(), 360);
    EXPECT_EQ(uv->GetHeight(), 240);
    // The frame is the sole owner of what it allocates. GetPlane adds no reference, so y and uv
    // are borrowed.
    EXPECT_EQ(CountOf(y), 1u);
    // An NV12 frame has no BGRA plane, so the request fails, and the planes allocated earlier stay
    // in place.
    EXPECT_EQ(frame.AllocatePlanes(device.get(), OxaPlanesSet{32}), OxaResult::Fail);
    EXPECT_EQ(frame.GetPlanesSet(), kNv12Planes);
}

TEST_F(FrameOnDevice, AttachFromSharesAnImageThatOnlyTheSourceHolds) {
    OxaFrameImpl src(OxaFrameFormat::NV12, OxaFrameType::Progressive, 64, 64);
    ASSERT_EQ(src.AllocatePlanes(device.get(), kNv12Planes), OxaResult::Ok);
    OxaFrameImpl dst(OxaFrameFormat::NV12, OxaFrameType::Progressive, 64, 64);
    EXPECT_EQ(dst.AttachFrom(&src, kPlaneY), OxaResult::Ok);
    EXPECT_EQ(dst.GetPlane(OxaPlaneId::PlaneY), src.GetPlane(OxaPlaneId::PlaneY));
    // No copy is made while the source is the image's sole holder: the count goes from 1 to 2 and
    // both frames see the same storage.
    EXPECT_EQ(CountOf(src.GetPlane(OxaPlaneId::PlaneY)), 2u);
    EXPECT_EQ(dst.GetPlanesSet(), kPlaneY);

    OxaFrameImpl other(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
    EXPECT_EQ(other.AttachFrom(&src, kPlaneY), OxaResult::MetaMismatch);
    // Attaching a frame to itself succeeds without touching the counts. The 2 below still stands
    // for src and dst.
    EXPECT_EQ(src.AttachFrom(&src, kNv12Planes), OxaResult::Ok);
    EXPECT_EQ(CountOf(src.GetPlane(OxaPlaneId::PlaneY)), 2u);
}

TEST_F(FrameOnDevice, AttachFromClonesAnImageThatAFrameStorageAlsoHolds) {
    OxaFrameImpl src(OxaFrameFormat::NV12, OxaFrameType::Progressive, 64, 64);
    ASSERT_EQ(src.AllocatePlanes(device.get(), kNv12Planes), OxaResult::Ok);
    OxaImage* held = src.GetPlane(OxaPlaneId::PlaneY);
    const auto bytes = PatternFor(held, 3);
    WritePlane(held, bytes);
    OxaInterfacePtr<OxaFrameStorage> storage;
    // The storage becomes another holder of the source's images. That makes the next AttachFrom
    // clone the plane, where the test above shares it.
    ASSERT_EQ(OxaFrameStorage::Create(&src, &storage), OxaResult::Ok);
    // Read after the storage has taken its reference, so the equal count at the end shows that
    // cloning left no reference behind on the original.
    const oxa_uint32 count = CountOf(held);

    OxaFrameImpl dst(OxaFrameFormat::NV12, OxaFrameType::Progressive, 64, 64);
    ASSERT_EQ(dst.AttachFrom(&src, kPlaneY), OxaResult::Ok);
    OxaImage* copy = dst.GetPlane(OxaPlaneId::PlaneY);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, held);
    EXPECT_EQ(ReadPlane(copy), bytes);
    WritePlane(copy, PatternFor(copy, 4));  // the filter's write
    // The reason for the clone: writing to the new frame's plane must not change the bytes that
    // the storage keeps.
    EXPECT_EQ(ReadPlane(held), bytes);
    EXPECT_EQ(CountOf(held), count);
    EXPECT_EQ(CountOf(copy), 1u);
}

// Half of 1919 x 1079 rounded down is 959 x 539, but this surface has a UV plane of 960 x 540.
// InitFrame still returns Ok with the plane left out, so callers that need UV must look at
// GetPlanesSet.
TEST_F(FrameOnDevice, InitFrameLeavesOutAUvPlaneThatIsNotHalfTheFrameRoundedDown) {
    qor::QORPtr<qor::QORSurface> surface(
        MakeFakeSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_NV12,
                        {{qor::QOR_PLANE_LUMA, 1919, 1079, 1}, {qor::QOR_PLANE_RG, 960, 540, 2}}),
        false);
    OxaFrameImpl frame;
    EXPECT_EQ(device->InitFrame(&frame, surface.Get()), OxaResult::Ok);
    EXPECT_EQ(frame.GetWidth(), 1919);
    EXPECT_EQ(frame.GetPlanesSet(), kPlaneY);
}

TEST_F(FrameOnDevice, InitFrameOfAnUnsupportedFormatLeavesTheFrameEmpty) {
    qor::QORPtr<qor::QORSurface> surface(
        MakeFakeSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_RGBA, {{qor::QOR_PLANE_PACKED32, 16, 8, 4}}), false);
    OxaFrameImpl frame;
    // Unlike a misfitting plane, an unsupported format fails the call, and the frame keeps its
    // empty state, width 0 included.
    EXPECT_EQ(device->InitFrame(&frame, surface.Get()), OxaResult::Fail);
    EXPECT_EQ(frame.GetWidth(), 0);
    EXPECT_EQ(frame.GetPlanesSet(), kNoPlanes);
}

// Returns a null pointer when there is no shared context, so callers assert on the result before
// using it. The check inside is an EXPECT because ASSERT macros need a function that returns void.
qor::QORPtr<qor::QORSurface> NewSurface(qor::QOR_SURFACE_FORMAT format, int width, int height) {
    qor::QORPtr<qor::QORSurface> surface;
    qor::QORContextEx* context = SharedContext();
    if (context) {
        EXPECT_EQ(context->AllocSurface(qor::QOR_MEMORY_OPENCL, format, width, height, &surface), qor::QOR_OK);
    }
    return surface;
}

TEST(InitFrame, AnNv12SurfaceGivesAttachedYAndUvPlanes) {
    OxaDeviceImpl* device = SharedDevice();
    ASSERT_NE(device, nullptr);
    auto surface = NewSurface(qor::QOR_SURFACE_NV12, 1920, 1080);
    ASSERT_TRUE(surface);
    OxaFrameImpl frame;
    ASSERT_EQ(device->InitFrame(&frame, surface.Get()), OxaResult::Ok);
    EXPECT_EQ(frame.GetFormat(), OxaFrameFormat::NV12);
    EXPECT_EQ(frame.GetType(), OxaFrameType::Progressive);
    EXPECT_EQ(frame.GetWidth(), 1920);
    EXPECT_EQ(frame.GetHeight(), 1080);
    EXPECT_EQ(frame.GetPlanesSet(), kNv12Planes);
    struct Expected {
        OxaPlaneId id;
        OxaChannelOrder order;
        int width, height;
    };
    for (const Expected& e : {Expected{OxaPlaneId::PlaneY, OxaChannelOrder::R, 1920, 1080},
                              Expected{OxaPlaneId::PlaneUV, OxaChannelOrder::RG, 960, 540}}) {
        // The cast also checks the concrete type: a plane of another class gives null and stops
        // the test at the next line.
        auto* image = dynamic_cast<OxaImageImpl*>(frame.GetPlane(e.id));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetChannelOrder(), e.order);
        EXPECT_EQ(image->GetChannelType(), OxaChannelType::UnsignedInt8);
        EXPECT_EQ(image->GetWidth(), e.width);
        EXPECT_EQ(image->GetHeight(), e.height);
        EXPECT_TRUE(image->IsAttached());
        EXPECT_EQ(CountOf(image), 1u);
    }
}

TEST(InitFrame, TheSurfaceFrameTypeGivesTheFrameType) {
    OxaDeviceImpl* device = SharedDevice();
    ASSERT_NE(device, nullptr);
    // 0x05000000 and 0x09000000 each add one bit to 0x01000000, and that bit decides which field
    // comes first. 0x01000000 alone names neither order and gives Unknown.
    const std::pair<qor::QOR_FRAME_TYPE, OxaFrameType> cases[] = {
        {0, OxaFrameType::Progressive},
        {0x05000000, OxaFrameType::InterlacedTopFieldFirst},
        {0x09000000, OxaFrameType::InterlacedBottomFieldFirst},
        {0x01000000, OxaFrameType::Unknown},
    };
    for (const auto& [surfaceType, frameType] : cases) {
        auto surface = NewSurface(qor::QOR_SURFACE_NV12, 8, 4);
        ASSERT_TRUE(surface);
        // Must come before InitFrame, which takes the type over from the surface. A new surface in
        // each round keeps the previous case from leaking in.
        surface->SetFrameType(surfaceType);
        OxaFrameImpl frame;
        ASSERT_EQ(device->InitFrame(&frame, surface.Get()), OxaResult::Ok);
        EXPECT_EQ(frame.GetType(), frameType) << std::hex << surfaceType;
    }
}

TEST(InitFrame, ABgraSurfaceGivesOneBgraPlane) {
    OxaDeviceImpl* device = SharedDevice();
    ASSERT_NE(device, nullptr);
    auto surface = NewSurface(qor::QOR_SURFACE_BGRA, 16, 8);
    ASSERT_TRUE(surface);
    OxaFrameImpl frame;
    ASSERT_EQ(device->InitFrame(&frame, surface.Get()), OxaResult::Ok);
    EXPECT_EQ(frame.GetFormat(), OxaFrameFormat::BGRA);
    EXPECT_EQ(frame.GetPlanesSet(), OxaPlanesSet{32});
    EXPECT_EQ(frame.GetPlane(OxaPlaneId::PlaneBGRA)->GetChannelOrder(), OxaChannelOrder::BGRA);
}

}  // namespace
