// Device buffers and images: pools, copies, fills, locks and views.
#include <vector>

#include "support/fake_device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using testing_support::FakeDeviceTest;
using testing_support::MemoryOf;
using testing_support::TraceCapture;

namespace {

// Exercises device memory end to end on a fake device: buffers and images are allocated through
// the device, go to its free pools when their last reference is released, and are handed out
// again. The helpers allocate through the public interface and then reach past it to the fake
// memory, so a test can plant bytes and check results without the copy or lock under test.
// Counters on the context and on Compute() tell a reused item from a new allocation. The fail
// flags on Compute() stay set until the test clears them, so their order around the calls matters.
class DeviceMemory : public FakeDeviceTest {
protected:
    // EXPECT is used because ASSERT cannot appear in a function that returns a value, so a failed
    // allocation is reported and the test goes on. The returned pointer owns the reference, and a
    // caller that lets the temporary die puts the buffer straight into the free pool.
    OxaInterfacePtr<OxaBuffer> Buffer(qor::qor_size size, OxaMemoryFlags flags = OxaMemoryFlags::ReadWrite) {
        OxaInterfacePtr<OxaBuffer> b;
        EXPECT_EQ(device->AllocBuffer(flags, size, &b), OxaResult::Ok);
        return b;
    }
    // A bare call such as Image(64, 32); allocates an image and releases it at the end of the
    // statement, which stocks the pool with a free image of that shape.
    OxaInterfacePtr<OxaImage> Image(oxa_int width, oxa_int height, OxaChannelOrder order = OxaChannelOrder::R) {
        OxaInterfacePtr<OxaImage> i;
        EXPECT_EQ(device->AllocImage(order, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                     OxaMemoryFlags::ReadWrite, width, height, &i),
                  OxaResult::Ok);
        return i;
    }
    // Walks from the interface to the implementation, its native handle and that handle's plane,
    // ending at the fake's own storage. The casts are unchecked, so the image must be a non-null
    // one made by the device.
    static testing_support::FakeMemory& Pixels(OxaImage* image) {
        return MemoryOf(static_cast<OxaImageImpl*>(image)->GetNative()->pPlane->GetNative());
    }
    // Assigning to the returned memory's bytes replaces the whole vector, so new contents should
    // have the buffer's length.
    static testing_support::FakeMemory& Bytes(OxaBuffer* buffer) {
        return MemoryOf(static_cast<OxaBufferImpl*>(buffer)->GetNative()->pData->GetNative());
    }
    // Rows are pitch bytes apart, not width bytes. With a pitch of 8 and one byte per pixel, (1,
    // 1) is byte 1 * 8 + 1 = 9. For wider pixels this gives the first byte.
    static std::uint8_t Pixel(OxaImage* image, int x, int y) {
        testing_support::FakeMemory& m = Pixels(image);
        return m.bytes[static_cast<qor::qor_size>(y * m.pitch + x * m.pixelSize)];
    }
};

TEST_F(DeviceMemory, ReleasedBufferIsHandedOutAgainForTheSameSize) {
    // The temporary pointer dies at the end of this statement, so first is a raw pointer to a
    // buffer whose count is already 0. It can still be inspected because the free pool keeps the
    // object alive.
    OxaBuffer* first = Buffer(1024).Get();
    EXPECT_EQ(device->GetFreeBufferCount(), 1u);
    EXPECT_EQ(static_cast<OxaBufferImpl*>(first)->GetRefCount(), 0u);
    const int allocations = context->bufferAllocations;
    // The flags differ from those of the first request, yet the same buffer comes back, so flags
    // play no part in the match.
    OxaInterfacePtr<OxaBuffer> again = Buffer(1024, OxaMemoryFlags::HostNoAccess);
    EXPECT_EQ(again.Get(), first);
    EXPECT_EQ(static_cast<OxaBufferImpl*>(first)->GetRefCount(), 1u);
    EXPECT_EQ(context->bufferAllocations, allocations);
    OxaInterfacePtr<OxaBuffer> larger = Buffer(1025);
    EXPECT_NE(larger.Get(), first);
    EXPECT_EQ(context->bufferAllocations, allocations + 1);
}

// Both a and b fit the last request, and a wins because it was released first. The two odd shapes
// enter the pool before either of them, so age alone does not decide: width, height and channel
// order must match too.
TEST_F(DeviceMemory, OldestReleasedImageOfTheSameShapeComesFirst) {
    OxaInterfacePtr<OxaImage> a = Image(64, 64);
    OxaInterfacePtr<OxaImage> b = Image(64, 64);
    Image(64, 32);
    Image(64, 64, OxaChannelOrder::RG);
    OxaImage* first = a.Get();
    a.Release();
    b.Release();
    const int surfaces = context->surfaceAllocations;
    EXPECT_EQ(Image(64, 64).Get(), first);
    EXPECT_EQ(context->surfaceAllocations, surfaces);
}

// Items released between BeginSideWork and EndSideWork may still be in use by that work, so the
// pool has to join it before reusing them. When the join fails, the allocation fails as well
// instead of handing out the item or quietly making a new one.
TEST_F(DeviceMemory, AnItemReleasedDuringSideWorkIsNotHandedOutWhileTheJoinFails) {
    ASSERT_EQ(device->BeginSideWork(), OxaResult::Ok);
    OxaImage* image = Image(64, 64).Get();
    OxaBuffer* buffer = Buffer(1024).Get();
    ASSERT_EQ(device->EndSideWork(), OxaResult::Ok);
    Compute().failJoins = true;
    OxaInterfacePtr<OxaImage> refusedImage;
    EXPECT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, 64, 64, &refusedImage),
              OxaResult::Fail);
    OxaInterfacePtr<OxaBuffer> refusedBuffer;
    EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, 1024, &refusedBuffer), OxaResult::Fail);
    // The earlier failed attempts did not use up the pending join; asking for it directly still
    // fails.
    EXPECT_EQ(device->JoinSideWork(), OxaResult::Fail);
    Compute().failJoins = false;
    // Once joins work again the very same objects come back, which shows that the refused
    // allocations left them in the pool.
    EXPECT_EQ(Image(64, 64).Get(), image);
    EXPECT_EQ(Buffer(1024).Get(), buffer);
}

// After a failed begin, releases count as ordinary ones. The image is reused even with failJoins
// set, and the join counter stays at 0 because the pool had nothing to wait for.
TEST_F(DeviceMemory, SideWorkThatCannotBeginLeavesNothingToJoin) {
    Compute().failBegins = true;
    EXPECT_EQ(device->BeginSideWork(), OxaResult::Fail);
    Compute().failBegins = false;
    OxaImage* image = Image(64, 64).Get();
    Compute().failJoins = true;
    EXPECT_EQ(Image(64, 64).Get(), image);
    EXPECT_EQ(Compute().joins, 0);
    Compute().failJoins = false;
    // An explicit join does reach the compute device, even with no side work open, so the counter
    // goes from 0 to 1.
    EXPECT_EQ(device->JoinSideWork(), OxaResult::Ok);
    EXPECT_EQ(Compute().joins, 1);
}

TEST_F(DeviceMemory, ImageFormatsMapOntoSurfaceFormats) {
    TraceCapture traces;
    OxaInterfacePtr<OxaImage> image;
    // UnsignedInt32 has no surface format for a new image, although an existing 8-bit image can be
    // viewed with that type.
    EXPECT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, 16, 16, &image),
              OxaResult::Fail);
    EXPECT_TRUE(traces.Has(L"Assertion failed:AllocateResources() - invalid format"));
    const std::pair<OxaChannelOrder, qor::QOR_SURFACE_FORMAT> formats[] = {
        {OxaChannelOrder::R, qor::QOR_SURFACE_R8},
        {OxaChannelOrder::RG, qor::QOR_SURFACE_R8G8},
        {OxaChannelOrder::BGRA, qor::QOR_SURFACE_BGRA},
        {OxaChannelOrder::RGBA, qor::QOR_SURFACE_RGBA}};
    for (const auto& f : formats) {
        OxaInterfacePtr<OxaImage> i = Image(8, 8, f.first);
        // The last recorded format belongs to this image because every round asks for another
        // channel order, so the image released in the round before cannot satisfy it and a new
        // surface is made.
        EXPECT_EQ(context->surfaceFormats.back(), f.second);
        EXPECT_EQ(i->GetMemoryFlags(), OxaMemoryFlags::ReadWrite);
        EXPECT_EQ(i->GetTilingMode(), OxaTilingMode::Linear);
    }
}

// A buffer lock hands out a host copy, not the device bytes. Read fills that copy and Unlock drops
// it; Write sends it back on Unlock. A second lock is refused while one is held.
TEST_F(DeviceMemory, BufferLockReadsOnlyForReadAndWritesBackOnlyForWrite) {
    OxaInterfacePtr<OxaBuffer> buffer = Buffer(4);
    Bytes(buffer).bytes = {1, 2, 3, 4};
    void* p = nullptr;
    ASSERT_EQ(buffer->Lock(OxaLock::Read, &p), OxaResult::Ok);
    EXPECT_EQ(static_cast<std::uint8_t*>(p)[2], 3);
    void* second = nullptr;
    EXPECT_EQ(buffer->Lock(OxaLock::Read, &second), OxaResult::Fail);
    // This changes the host copy alone. The device byte is still 3 after Unlock, since the lock
    // was for reading.
    static_cast<std::uint8_t*>(p)[2] = 9;
    EXPECT_EQ(buffer->Unlock(), OxaResult::Ok);
    EXPECT_EQ(Bytes(buffer).bytes[2], 3);
    EXPECT_EQ(buffer->Unlock(), OxaResult::Fail);
    ASSERT_EQ(buffer->Lock(OxaLock::Write, &p), OxaResult::Ok);
    // All four bytes are written, so the check does not depend on what a Write lock hands out at
    // first.
    std::fill_n(static_cast<std::uint8_t*>(p), 4, 7);
    EXPECT_EQ(buffer->Unlock(), OxaResult::Ok);
    EXPECT_EQ(Bytes(buffer).bytes, (std::vector<std::uint8_t>{7, 7, 7, 7}));
}

// Unlike a buffer, an image is read even for a Write lock, so a caller may change part of it and
// keep the rest: the planted 42 is visible before it is overwritten.
TEST_F(DeviceMemory, ImageLockAlwaysReadsAndRefusesASecondLocker) {
    OxaInterfacePtr<OxaImage> image = Image(4, 2);
    Pixels(image).bytes[1] = 42;
    void* p = nullptr;
    ASSERT_EQ(image->Lock(OxaLock::Write, &p), OxaResult::Ok);
    EXPECT_EQ(static_cast<std::uint8_t*>(p)[1], 42);
    // A non-null start value proves that the refused Lock clears the out pointer itself.
    void* second = reinterpret_cast<void*>(1);
    EXPECT_EQ(image->Lock(OxaLock::Read, &second), OxaResult::Fail);
    EXPECT_EQ(second, nullptr);
    static_cast<std::uint8_t*>(p)[1] = 43;
    EXPECT_EQ(image->Unlock(), OxaResult::Ok);
    EXPECT_EQ(Pixel(image, 1, 0), 43);
    // The third argument is the pitch of the host copy. With 16, the second row starts at p[16]
    // whatever the device pitch is, and since the lock is for reading, the 5 written there does
    // not reach pixel (0, 1).
    ASSERT_EQ(image->Lock(OxaLock::Read, &p, 16), OxaResult::Ok);
    static_cast<std::uint8_t*>(p)[16] = 5;
    EXPECT_EQ(image->Unlock(), OxaResult::Ok);
    EXPECT_EQ(Pixel(image, 0, 1), 0);
    // Unlocking an image that is not locked gives InvalidPointer, where a buffer gives Fail.
    EXPECT_EQ(image->Unlock(), OxaResult::InvalidPointer);
    // A host pitch of 2 cannot hold a row of four one-byte pixels.
    EXPECT_EQ(image->Lock(OxaLock::Read, &p, 2), OxaResult::InvalidArgument);
}

TEST_F(DeviceMemory, ImageFillClampsItsRegionAndRefusesOriginsOutside) {
    OxaInterfacePtr<OxaImage> image = Image(256, 4);
    const float color[4] = {200, 0, 0, 0};
    // The region 250 + 20 = 270 passes the width of 256 and is cut to columns 250 to 255. A height
    // of 0 means down to the bottom edge, so all four rows are filled.
    ASSERT_EQ(image->Fill(250, 0, 20, 0, color), OxaResult::Ok);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(Pixel(image, 249, y), 0);
        for (int x = 250; x < 256; ++x) EXPECT_EQ(Pixel(image, x, y), 200) << x << "," << y;
    }
    // Clamping covers just the far edge. An origin at 256 is already outside, and negative origins
    // or sizes are refused.
    EXPECT_EQ(image->Fill(256, 0, 1, 1, color), OxaResult::InvalidArgument);
    EXPECT_EQ(image->Fill(0, -1, 1, 1, color), OxaResult::InvalidArgument);
    EXPECT_EQ(image->Fill(0, 0, -5, 1, color), OxaResult::InvalidArgument);
    EXPECT_EQ(image->Zero(), OxaResult::Ok);
    EXPECT_EQ(Pixel(image, 255, 3), 0);
}

// Copies go from the object to the argument. The destination sets the size, so an 8x8 source gives
// its top left 4x4 part, while a source smaller than its destination is refused.
TEST_F(DeviceMemory, ImageCopiesTakeTheTopLeftPartAndCheckTheirRectangles) {
    OxaInterfacePtr<OxaImage> big = Image(8, 8);
    OxaInterfacePtr<OxaImage> small = Image(4, 4);
    Pixels(big).bytes[static_cast<qor::qor_size>(3 * Pixels(big).pitch + 3)] = 77;
    EXPECT_EQ(small->Copy(big), OxaResult::Fail);
    EXPECT_EQ(big->Copy(small), OxaResult::Ok);
    EXPECT_EQ(Pixel(small, 3, 3), 77);
    // A null destination gives NoInterface for images but InvalidPointer for buffers.
    EXPECT_EQ(big->Copy(nullptr), OxaResult::NoInterface);
    EXPECT_EQ(big->CopyRegion(0, 0, 2, 2, nullptr, 0, 0), OxaResult::NoInterface);
    EXPECT_EQ(small->CopyRegion(0, 0, 2, 2, big, 0, 0), OxaResult::Fail);
    EXPECT_EQ(big->CopyRegion(3, 3, 1, 1, small, 0, 1), OxaResult::Ok);
    EXPECT_EQ(Pixel(small, 0, 1), 77);
    // The fields follow the argument order of CopyRegion, leaving out the destination image that
    // stands between h and dstX.
    struct Rect {
        oxa_int srcX, srcY, w, h, dstX, dstY;
    };
    // Each rectangle breaks one rule: 7 + 2 = 9 passes the source width of 8, 4 is outside the
    // destination, then come a negative destination, a negative source, an empty width, and 2 + 3
    // = 5 past the destination width of 4. Unlike Fill, CopyRegion does not clamp and does not
    // read 0 as the rest.
    for (const Rect r : {Rect{7, 0, 2, 1, 0, 0}, Rect{0, 0, 1, 1, 4, 0}, Rect{0, 0, 1, 1, 0, -1},
                         Rect{-1, 0, 1, 1, 0, 0}, Rect{0, 0, 0, 1, 0, 0}, Rect{0, 0, 3, 1, 2, 0}})
        EXPECT_EQ(big->CopyRegion(r.srcX, r.srcY, r.w, r.h, small, r.dstX, r.dstY), OxaResult::InvalidArgument)
            << r.srcX << " " << r.srcY << " " << r.w << " " << r.dstX << " " << r.dstY;
}

TEST_F(DeviceMemory, BufferCopiesCheckTheirRanges) {
    OxaInterfacePtr<OxaBuffer> a = Buffer(8);
    OxaInterfacePtr<OxaBuffer> b = Buffer(4);
    Bytes(a).bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(a->Copy(nullptr), OxaResult::InvalidPointer);
    EXPECT_EQ(a->CopyRegion(0, 1, nullptr, 0), OxaResult::InvalidPointer);
    // Eight bytes into four: the copy stops at the size of the smaller destination and still
    // succeeds.
    EXPECT_EQ(a->Copy(b), OxaResult::Ok);
    EXPECT_EQ(Bytes(b).bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // Source range 6 + 3 = 9 passes the 8 bytes of a; in the next call, destination range 3 + 2 =
    // 5 passes the 4 bytes of b.
    EXPECT_EQ(a->CopyRegion(6, 3, b, 0), OxaResult::InvalidArgument);
    EXPECT_EQ(a->CopyRegion(0, 2, b, 3), OxaResult::InvalidArgument);
    // Both ranges end exactly at their buffer's end, 6 + 2 = 8 and 2 + 2 = 4, which is allowed.
    EXPECT_EQ(a->CopyRegion(6, 2, b, 2), OxaResult::Ok);
    EXPECT_EQ(Bytes(b).bytes, (std::vector<std::uint8_t>{1, 2, 7, 8}));
    const std::uint8_t pattern[2] = {0xAB, 0xCD};
    // Offset 2, size 4 and a two-byte pattern: the pattern is laid down twice, in bytes 2 to 5,
    // and its neighbours stay as they were.
    EXPECT_EQ(a->Fill(2, 4, pattern, 2), OxaResult::Ok);
    EXPECT_EQ(Bytes(a).bytes, (std::vector<std::uint8_t>{1, 2, 0xAB, 0xCD, 0xAB, 0xCD, 7, 8}));
    EXPECT_EQ(a->Zero(), OxaResult::Ok);
    EXPECT_EQ(Bytes(a).bytes, std::vector<std::uint8_t>(8, 0));
}

TEST_F(DeviceMemory, CloneCopiesAndGivesBackACloneWhoseCopyFailed) {
    OxaInterfacePtr<OxaBuffer> buffer = Buffer(3);
    Bytes(buffer).bytes = {4, 5, 6};
    OxaInterfacePtr<OxaBuffer> clone;
    *&clone = buffer->Clone(OxaMemoryFlags::ReadWrite);
    ASSERT_FALSE(clone.IsNull());
    // Clone returns a pointer that already carries a reference. Storing it through the address of
    // clone takes that reference over, so the count is 1; an extra Acquire would keep the buffer
    // from returning to the pool.
    EXPECT_EQ(static_cast<OxaBufferImpl*>(clone.Get())->GetRefCount(), 1u);
    EXPECT_EQ(Bytes(clone).bytes, (std::vector<std::uint8_t>{4, 5, 6}));
    OxaInterfacePtr<OxaImage> image = Image(4, 4);
    Compute().failCopies = true;
    TraceCapture traces;
    // No free item matches the clones, so each failing Clone allocates a new one and then releases
    // it, which raises the free count by one. An item taken from the pool and put back would leave
    // the count unchanged.
    const qor::qor_size freeBuffers = device->GetFreeBufferCount();
    const qor::qor_size freeImages = device->GetFreeImageCount();
    EXPECT_EQ(buffer->Clone(OxaMemoryFlags::ReadWrite), nullptr);
    EXPECT_EQ(image->Clone(), nullptr);
    EXPECT_EQ(device->GetFreeBufferCount(), freeBuffers + 1);
    EXPECT_EQ(device->GetFreeImageCount(), freeImages + 1);
    EXPECT_TRUE(traces.Contains(L"m_pQORDeviceCompute->CopyImage("));
}

TEST_F(DeviceMemory, AttachedImageIsDestroyedAtItsLastRelease) {
    // The false argument makes the pointer take over the surface's first reference without adding
    // one, which the counts of 2 and 1 below rely on.
    qor::QORPtr<qor::QORSurface> surface(
        testing_support::MakeFakeSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_NV12,
                                         {{qor::QOR_PLANE_LUMA, 16, 8, 1}, {qor::QOR_PLANE_RG, 8, 4, 2}}),
        false);
    OxaImageImpl* uv = nullptr;
    // Plane 1 is the RG plane, so the image takes its 8x4 size and two-byte pixels, not those of
    // the 16x8 surface.
    ASSERT_EQ(device->AttachSurfacePlane(surface.Get(), 1, &uv), OxaResult::Ok);
    EXPECT_TRUE(uv->IsAttached());
    EXPECT_EQ(uv->GetChannelOrder(), OxaChannelOrder::RG);
    EXPECT_EQ(uv->GetWidth(), 8);
    EXPECT_EQ(uv->GetPixelSize(), 2);
    EXPECT_EQ(static_cast<qor::QORInterfaceImpl<qor::QORSurface>*>(surface.Get())->RefCount(), 2u);
    uv->Release();
    EXPECT_EQ(static_cast<qor::QORInterfaceImpl<qor::QORSurface>*>(surface.Get())->RefCount(), 1u);
    // An attached image borrows the memory of a surface it does not own, so it is destroyed and
    // drops its surface reference instead of entering the pool.
    EXPECT_EQ(device->GetFreeImageCount(), 0u);
    OxaImageImpl* out = nullptr;
    // The surface has two planes, so 1 is the last valid index.
    EXPECT_EQ(device->AttachSurfacePlane(surface.Get(), 2, &out), OxaResult::InvalidArgument);
}

TEST_F(DeviceMemory, AttachedPlaneTypesGiveTheirChannelOrders) {
    struct Case {
        qor::QOR_PLANE_TYPE type;
        qor::QOR_SURFACE_FORMAT format;
        OxaResult result;
        OxaChannelOrder order;
    };
    // The plane type settles the order, except that a packed plane also needs the BGRA surface
    // format. The order of a refused case is a filler and is not compared.
    for (const Case c : {Case{qor::QOR_PLANE_PACKED32, qor::QOR_SURFACE_BGRA, OxaResult::Ok, OxaChannelOrder::BGRA},
                         Case{qor::QOR_PLANE_PACKED32, qor::QOR_SURFACE_RGBA, OxaResult::InvalidArgument, {}},
                         Case{qor::QOR_PLANE_LUMA, qor::QOR_SURFACE_NV12, OxaResult::Ok, OxaChannelOrder::R},
                         Case{qor::QOR_PLANE_R, qor::QOR_SURFACE_R8, OxaResult::Ok, OxaChannelOrder::R},
                         Case{qor::QOR_PLANE_RG, qor::QOR_SURFACE_R8G8, OxaResult::Ok, OxaChannelOrder::RG},
                         Case{9, qor::QOR_SURFACE_R8, OxaResult::InvalidArgument, {}}}) {
        qor::QORPtr<qor::QORSurface> surface(
            testing_support::MakeFakeSurface(qor::QOR_MEMORY_OPENCL, c.format, {{c.type, 8, 8, 1}}), false);
        OxaImageImpl* image = nullptr;
        EXPECT_EQ(device->AttachSurfacePlane(surface.Get(), 0, &image), c.result) << c.type;
        if (!image) continue;
        EXPECT_EQ(image->GetChannelOrder(), c.order);
        EXPECT_EQ(image->GetChannelType(), OxaChannelType::UnsignedInt8);
        // AttachSurfacePlane hands back a raw pointer with a reference, so it must be released by
        // hand in each round.
        image->Release();
    }
}

TEST_F(DeviceMemory, ViewsAreMadeOncePerOrderAndTypeAndLiveWithTheImage) {
    OxaInterfacePtr<OxaImage> image = Image(16, 4);
    OxaImageHandle* handle = static_cast<OxaImageImpl*>(image.Get())->GetNative();
    void* rg = device->GetImageView(handle, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8);
    void* r32 = device->GetImageView(handle, OxaChannelOrder::R, OxaChannelType::UnsignedInt32);
    EXPECT_NE(rg, r32);
    EXPECT_EQ(device->GetImageView(handle, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8), rg);
    EXPECT_EQ(device->GetImageView(handle, OxaChannelOrder::R, OxaChannelType::UnsignedInt32), r32);
    void* asBuffer = device->GetBufferView(handle);
    EXPECT_EQ(device->GetBufferView(handle), asBuffer);
    // Five calls made three views: RG bytes, R words and the buffer view. Repeated requests
    // returned the stored ones.
    EXPECT_EQ(Compute().viewsCreated, 3);
    image.Release();
    // Going back to the pool keeps the views, so the next user of the image finds them ready.
    // Terminate empties the pool and destroys them with the image.
    EXPECT_EQ(Compute().liveViews, 3);
    device->Terminate();
    EXPECT_EQ(Compute().liveViews, 0);
}

// Covers the late order: Terminate runs while the caller still holds both images, so their views
// must be given back on a path other than the emptying of the pool.
TEST_F(DeviceMemory, ViewsOfImagesReleasedAfterTerminateAreGivenBack) {
    qor::QORPtr<qor::QORSurface> surface(
        testing_support::MakeFakeSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_R8, {{qor::QOR_PLANE_R, 16, 4, 1}}),
        false);
    OxaImageImpl* attached = nullptr;
    ASSERT_EQ(device->AttachSurfacePlane(surface.Get(), 0, &attached), OxaResult::Ok);
    OxaInterfacePtr<OxaImage> pooled = Image(16, 4);
    for (OxaImage* image : {static_cast<OxaImage*>(attached), pooled.Get()}) {
        OxaImageHandle* handle = static_cast<OxaImageImpl*>(image)->GetNative();
        ASSERT_NE(device->GetImageView(handle, OxaChannelOrder::R, OxaChannelType::UnsignedInt32), nullptr);
        ASSERT_NE(device->GetBufferView(handle), nullptr);
    }
    ASSERT_EQ(Compute().liveViews, 4);
    device->Terminate();
    attached->Release();
    // The attached image gave up its two views at its release; the two left belong to the pooled
    // image, which is still held.
    EXPECT_EQ(Compute().liveViews, 2);
    pooled.Release();
    // The last count is read after the device is gone, so it holds whether the release or the
    // device's destruction gives the views back.
    device.reset();
    EXPECT_EQ(Compute().liveViews, 0);
}

}  // namespace
