// Stand-in surfaces: layouts in every memory type, moves between memory
// types, Interop rules and region copies.
#include <gtest/gtest.h>

#include <tuple>

#include "compute/cl_device.h"
#include "surface_access.h"

using namespace qor;
using host_test::FillPatterns;
using host_test::FullContext;
using host_test::Pattern;
using host_test::ReadPlane;
using host_test::WritePlane;

namespace {

// Types 0, 2, 3 and 5 are host memory and 4, 101 and 102 are compute memory. Several tests below
// pair 2 with 101 and 3 with 102.
const QOR_MEMORY_TYPE kMemoryTypes[] = {0, 2, 3, 4, 5, 101, 102};
const QOR_SURFACE_FORMAT kFormats[] = {QOR_SURFACE_NV12, QOR_SURFACE_BGRA, QOR_SURFACE_RGBA, QOR_SURFACE_R8,
                                       QOR_SURFACE_R8G8};

// What a plane should look like; the divisor applies to width and height alike and rounds down.
struct PlaneExpect {
    QOR_PLANE_TYPE type;
    qor_uint32 pixelSize;
    qor_int32 divisor;
};

// For NV12 at 37x23 this expects a luma plane of 37x23 one-byte pixels and a second plane of 18x11
// two-byte pixels.
std::vector<PlaneExpect> ExpectedPlanes(QOR_SURFACE_FORMAT f) {
    switch (f) {
        case QOR_SURFACE_NV12: return {{QOR_PLANE_LUMA, 1, 1}, {QOR_PLANE_RG, 2, 2}};
        case QOR_SURFACE_BGRA:
        case QOR_SURFACE_RGBA: return {{QOR_PLANE_PACKED32, 4, 1}};
        case QOR_SURFACE_R8: return {{QOR_PLANE_R, 1, 1}};
        default: return {{QOR_PLANE_RG, 2, 1}};
    }
}

// Null when the context has no such device for the type, which the layout test uses to skip the
// descriptor checks. The pointer is borrowed from the shared context.
detail::ClDevice* ClDeviceOf(QOR_MEMORY_TYPE t) {
    auto ex = QORQuery<QORContextEx>(FullContext());
    return dynamic_cast<detail::ClDevice*>(ex->GetDeviceCompute(t));
}

// Returns the extended interface because Convert, Interop and CopySurfaceRegion are called through
// it. The options set the window origin, extra rows and the compute kind.
QORPtr<QORSurfaceEx> Alloc(QOR_MEMORY_TYPE t, QOR_SURFACE_FORMAT f, qor_int32 w, qor_int32 h,
                           const QORStandinSurfaceOptions& options = {}) {
    QORPtr<QORSurface> s;
    EXPECT_EQ(QORStandinAllocSurface(FullContext(), t, f, w, h, options, &s), QOR_OK);
    return QORQuery<QORSurfaceEx>(s.Get());
}

using LayoutParam = std::tuple<QOR_MEMORY_TYPE, QOR_SURFACE_FORMAT>;
// Runs once for each pairing of 7 memory types with 5 formats, 35 in all.
class SurfaceLayout : public testing::TestWithParam<LayoutParam> {};

TEST_P(SurfaceLayout, PlanesFollowTheFormat) {
    const auto [t, f] = GetParam();
    // 37x23 is odd both ways, 64x2 fills a 64-byte row exactly in one-byte formats and leaves NV12
    // a single chroma row, and 2x65 is narrow with an odd height.
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{64, 2}, std::pair{2, 65}}) {
        QORPtr<QORSurface> s;
        ASSERT_EQ(FullContext()->AllocSurface(t, f, w, h, &s), QOR_OK);
        EXPECT_EQ(s->GetMemoryType(), t);
        EXPECT_EQ(s->GetFormat(), f);
        EXPECT_EQ(s->GetFrameType(), QOR_FRAME_PROGRESSIVE);
        const std::vector<PlaneExpect> expected = ExpectedPlanes(f);
        ASSERT_EQ(s->GetPlaneCount(), expected.size());
        // One index past the last plane gives null, so a caller can probe without knowing the
        // count.
        EXPECT_EQ(s->GetPlaneByIndex(static_cast<qor_uint32>(expected.size())), nullptr);
        for (qor_uint32 i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " plane " << i);
            QORPlane* p = s->GetPlaneByIndex(i);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetType(), expected[i].type);
            EXPECT_EQ(p->GetPixelSize(), expected[i].pixelSize);
            EXPECT_EQ(p->GetWidth(), w / expected[i].divisor);
            EXPECT_EQ(p->GetHeight(), h / expected[i].divisor);
            EXPECT_EQ(p->GetOriginX(), 0);
            EXPECT_EQ(p->GetOriginY(), 0);
            EXPECT_EQ(p->GetRowCount(), p->GetHeight());
            // Rows are padded to a multiple of 64 bytes: a 37-pixel BGRA row holds 148 bytes, so
            // its pitch is at least 192.
            EXPECT_EQ(p->GetRowPitch() % 64, 0);
            EXPECT_GE(p->GetRowPitch(), p->GetWidth() * static_cast<qor_int32>(p->GetPixelSize()));
            auto cp = QORQuery<QORComputePlane>(p);
            ASSERT_TRUE(cp);
            EXPECT_EQ(cp->GetComputePitch(), p->GetRowPitch());
            EXPECT_EQ(cp->GetComputeKind(), QORIsComputeMemory(t) ? QOR_COMPUTE_KIND_BUFFER : QOR_COMPUTE_KIND_NONE);
            ASSERT_NE(p->GetNative(), nullptr);
            // The device keeps its own record of each plane, looked up by handle. It must agree
            // with the plane object, since kernels and copies may see one or the other.
            if (detail::ClDevice* device = ClDeviceOf(t)) {
                detail::PlaneDescriptor d{};
                ASSERT_TRUE(device->FindPlane(static_cast<cl_mem>(p->GetNative()), &d));
                EXPECT_EQ(static_cast<qor_int32>(d.width), p->GetWidth());
                EXPECT_EQ(static_cast<qor_int32>(d.height), p->GetHeight());
                EXPECT_EQ(d.bytesPerPixel, p->GetPixelSize());
                EXPECT_EQ(static_cast<qor_int32>(d.pitch), p->GetRowPitch());
            }
            // New surfaces start zeroed. The inner read supplies the length of the all-zero
            // vector.
            EXPECT_EQ(ReadPlane(s.Get(), i), std::vector<std::uint8_t>(ReadPlane(s.Get(), i).size(), 0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypesAndFormats, SurfaceLayout,
                         testing::Combine(testing::ValuesIn(kMemoryTypes), testing::ValuesIn(kFormats)),
                         [](const testing::TestParamInfo<LayoutParam>& i) {
                             // The test framework needs unique names made of plain characters, so
                             // both numbers are spelled out behind a word.
                             return "Type" + std::to_string(std::get<0>(i.param)) + "Format" +
                                    std::to_string(std::get<1>(i.param));
                         });

TEST(Surface, RefusesBadAllocations) {
    QORContext* c = FullContext();
    QORPtr<QORSurface> s;
    // A width of 1 halves to 0 for the chroma plane, so NV12 refuses it, while R8 accepts 1x1 at
    // the end of this test.
    EXPECT_EQ(c->AllocSurface(0, QOR_SURFACE_NV12, 1, 16, &s), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(c->AllocSurface(0, QOR_SURFACE_BGRA, 0, 16, &s), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(c->AllocSurface(4, QOR_SURFACE_BGRA, 16, -3, &s), QOR_INVALID_ARGUMENT);
    // This asks for 2^40 bytes, more than 32 bits can count; it is refused as a bad argument, not
    // reported as a lack of memory.
    EXPECT_EQ(c->AllocSurface(0, QOR_SURFACE_R8, 1 << 20, 1 << 20, &s), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(c->AllocSurface(0, QOR_SURFACE_UNKNOWN, 16, 16, &s), QOR_INVALID_FORMAT);
    EXPECT_EQ(c->AllocSurface(0, 2, 16, 16, &s), QOR_INVALID_FORMAT);
    EXPECT_FALSE(s);
    EXPECT_EQ(c->AllocSurface(0, QOR_SURFACE_BGRA, 16, 16, nullptr), QOR_INVALID_POINTER);
    EXPECT_EQ(c->AllocSurface(0, QOR_SURFACE_R8, 1, 1, &s), QOR_OK);
}

TEST(Surface, InterfacesTimingAndFrameType) {
    auto s = Alloc(0, QOR_SURFACE_NV12, 16, 16);
    for (const QORGuid& id : {QORInterface::IID(), QORData::IID(), QORSurface::IID(), QORSurfaceEx::IID(),
                              QORPropertyStorage::IID()}) {
        void* out = nullptr;
        ASSERT_EQ(s->QueryInterface(id, &out), QOR_OK);
        // Each successful query adds a reference to the same object, so it can be given back
        // through s whichever interface was asked for.
        static_cast<QORInterface*>(s.Get())->Release();
    }
    void* out = nullptr;
    EXPECT_EQ(s->QueryInterface(QORBuffer::IID(), &out), QOR_NO_INTERFACE);
    s->SetPts(1234567);
    s->SetDuration(333667);
    s->SetFrameType(QOR_FRAME_INTERLEAVED_ODD_FIRST);
    // Moving to compute memory must carry the times and the frame type along with the pixels.
    ASSERT_EQ(s->Convert(4), QOR_OK);
    EXPECT_EQ(s->GetPts(), 1234567);
    EXPECT_EQ(s->GetDuration(), 333667);
    EXPECT_EQ(s->GetFrameType(), QOR_FRAME_INTERLEAVED_ODD_FIRST);
}

// Host -> each compute type -> another -> host keeps every byte; planes stay,
// native handles follow the memory.
TEST(SurfaceConvert, RoundTripsKeepEveryByte) {
    for (QOR_SURFACE_FORMAT f : kFormats) {
        // The second set puts the window at (5, 3) with 2 extra rows, so a move that ignores the
        // origin would shift the bytes.
        for (const QORStandinSurfaceOptions& options :
             {QORStandinSurfaceOptions{}, QORStandinSurfaceOptions{5, 3, 2, false}}) {
            SCOPED_TRACE(testing::Message() << "format " << f << " origin " << options.originX);
            auto s = Alloc(0, f, 33, 19, options);
            FillPatterns(s.Get(), f);
            // Plane objects must outlive every move, so the pointers taken here are compared after
            // each one.
            std::vector<QORPlane*> planes;
            for (qor_uint32 i = 0; i < s->GetPlaneCount(); ++i) planes.push_back(s->GetPlaneByIndex(i));
            // Starting from 0, the route crosses between compute devices (4 to 101 to 102 to 4)
            // before it returns through host type 2 to 0.
            for (QOR_MEMORY_TYPE t : {4u, 101u, 102u, 4u, 2u, 0u}) {
                void* before = planes[0]->GetNative();
                ASSERT_EQ(s->Convert(t), QOR_OK) << t;
                EXPECT_EQ(s->GetMemoryType(), t);
                // A compute move must produce a new handle. Host types are left out because a move
                // such as 0 to 2 may keep the address.
                if (QORIsComputeMemory(t)) {
                    EXPECT_NE(planes[0]->GetNative(), before);
                    detail::PlaneDescriptor d{};
                    EXPECT_TRUE(ClDeviceOf(t)->FindPlane(static_cast<cl_mem>(planes[0]->GetNative()), &d));
                }
                for (qor_uint32 i = 0; i < s->GetPlaneCount(); ++i) {
                    EXPECT_EQ(s->GetPlaneByIndex(i), planes[i]);
                    // Plane 1 exists here for NV12 alone; its origin is halved rounding down, so
                    // row 3 becomes row 1.
                    EXPECT_EQ(planes[i]->GetOriginY(), options.originY / (i == 1 ? 2 : 1));
                    EXPECT_EQ(ReadPlane(s.Get(), i), Pattern(s.Get(), i, f)) << "type " << t << " plane " << i;
                }
            }
        }
    }
}

// A host surface lives in its device's plane buffers: moving it there and
// back keeps its host address, and the host sees the device's queued work.
TEST(SurfaceConvert, AHostSurfaceAndItsDeviceShareTheBytes) {
    for (QOR_MEMORY_TYPE t : {0u, 2u, 3u, 5u}) {
        SCOPED_TRACE(t);
        // Each host type goes to its own partner: 2 to 101, 3 to 102, and both 0 and 5 to 4.
        const QOR_MEMORY_TYPE compute = t == 2 ? 101 : t == 3 ? 102 : 4;
        auto s = Alloc(t, QOR_SURFACE_NV12, 40, 12, QORStandinSurfaceOptions{4, 2, 0, false});
        QORPlane* y = s->GetPlaneByIndex(0);
        auto* host = static_cast<std::uint8_t*>(y->GetNative());
        // Written through the host address before the move, then read back through the device to
        // show that the byte arrived.
        host[1] = 42;
        ASSERT_EQ(s->Convert(compute), QOR_OK);
        auto* window = static_cast<cl_mem>(y->GetNative());
        // PlaneRows gives the start of the whole buffer, while host points at the window. The
        // window starts at row 2, column 4 with one byte per pixel, hence two pitches plus 4.
        EXPECT_EQ(ClDeviceOf(compute)->PlaneRows(window) + 2 * y->GetRowPitch() + 4, host);
        EXPECT_EQ(ReadPlane(s.Get(), 0)[1], 42);
        // Device coordinates count from the window, so this single pixel is host[0], and host[1]
        // keeps its 42.
        const qor_size origin[3] = {0, 0, 0}, region[3] = {1, 1, 1};
        const float grey[4] = {99, 0, 0, 0};
        // Nothing here waits for the fill, so converting back has to finish it before host[0] is
        // read. The colour is the stored value itself: 99 gives the byte 99.
        ASSERT_EQ(ClDeviceOf(compute)->FillImage(window, origin, region, grey), QOR_OK);
        ASSERT_EQ(s->Convert(t), QOR_OK);
        EXPECT_EQ(y->GetNative(), host);
        EXPECT_EQ(host[0], 99);
    }
}

TEST(SurfaceConvert, MissingDeviceLeavesTheSurfaceAsItWas) {
    QORContextConfig config;
    config.hasDX9 = true;
    QORPtr<QORContext> context;
    ASSERT_EQ(QORCreateContext(config, &context), QOR_OK);
    QORPtr<QORSurface> plain;
    ASSERT_EQ(context->AllocSurface(0, QOR_SURFACE_R8, 8, 8, &plain), QOR_OK);
    auto s = QORQuery<QORSurfaceEx>(plain.Get());
    void* native = s->GetPlaneByIndex(0)->GetNative();
    // A known type whose device is missing gives QOR_NO_DEVICE, whereas 9 is not a memory type at
    // all and gives QOR_INVALID_ARGUMENT. None of the three calls may change the type or the
    // address.
    EXPECT_EQ(s->Convert(4), QOR_NO_DEVICE);
    EXPECT_EQ(s->Convert(2), QOR_NO_DEVICE);
    EXPECT_EQ(s->Convert(9), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(s->GetMemoryType(), 0u);
    EXPECT_EQ(s->GetPlaneByIndex(0)->GetNative(), native);
    // Once the device is initialised the same surface converts, so the earlier refusals left
    // nothing behind. From 0 to 2 the memory stays where it is.
    ASSERT_EQ(context->InitDX9(nullptr), QOR_OK);
    EXPECT_EQ(s->Convert(2), QOR_OK);
    EXPECT_EQ(s->GetPlaneByIndex(0)->GetNative(), native);
}

// A move to try and its answer; the surface should end in the target type on success and stay in
// the old one otherwise.
struct InteropCase {
    QOR_MEMORY_TYPE from, to;
    QOR_RESULT expected;
};

TEST(SurfaceInterop, OnlyBetweenAGraphicsTypeAndItsComputeType) {
    // Moving to the current type succeeds even where no partner exists, as for 0 and 4. Pairs such
    // as 0 and 4 are refused here although Convert handles them: Interop accepts just 2 with 101
    // and 3 with 102, in both directions.
    const InteropCase cases[] = {
        {2, 101, QOR_OK},  {101, 2, QOR_OK}, {3, 102, QOR_OK},  {102, 3, QOR_OK}, {2, 2, QOR_OK},
        {4, 4, QOR_OK},    {0, 0, QOR_OK},   {0, 4, QOR_UNSUPPORTED}, {4, 0, QOR_UNSUPPORTED},
        {2, 4, QOR_UNSUPPORTED}, {2, 102, QOR_UNSUPPORTED}, {3, 101, QOR_UNSUPPORTED}, {2, 3, QOR_UNSUPPORTED},
        {5, 4, QOR_UNSUPPORTED}, {101, 102, QOR_UNSUPPORTED}, {102, 4, QOR_UNSUPPORTED}, {0, 101, QOR_UNSUPPORTED},
    };
    for (const InteropCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto s = Alloc(c.from, QOR_SURFACE_NV12, 20, 10);
        FillPatterns(s.Get(), 7);
        EXPECT_EQ(s->Interop(c.to), c.expected);
        EXPECT_EQ(s->GetMemoryType(), c.expected == QOR_OK ? c.to : c.from);
        // Pixels are compared after refusals too, so a failed Interop may not disturb them.
        for (qor_uint32 i = 0; i < 2; ++i) EXPECT_EQ(ReadPlane(s.Get(), i), Pattern(s.Get(), i, 7));
    }
}

TEST(SurfaceInterop, NeedsTheComputeDevice) {
    QORContextConfig config;
    config.hasDX9 = config.hasDX11 = config.hasDX11_1 = true;
    // The graphics devices are ready, but the compute devices are never initialised on this
    // context, and that alone makes Interop fail.
    config.dx9Ready = config.dx11Ready = config.openCLReady = true;
    QORPtr<QORContext> context;
    ASSERT_EQ(QORCreateContext(config, &context), QOR_OK);
    for (QOR_MEMORY_TYPE t : {2u, 3u}) {
        QORPtr<QORSurface> plain;
        ASSERT_EQ(context->AllocSurface(t, QOR_SURFACE_BGRA, 8, 8, &plain), QOR_OK);
        auto s = QORQuery<QORSurfaceEx>(plain.Get());
        // The answer is QOR_UNSUPPORTED, unlike Convert, which reports a missing device as
        // QOR_NO_DEVICE.
        EXPECT_EQ(s->Interop(t == 2 ? 101 : 102), QOR_UNSUPPORTED);
        EXPECT_EQ(s->GetMemoryType(), t);
    }
}

// Region copies against a host model: the destination keeps every byte
// outside the rectangle (chroma: the halved rectangle).
struct RegionCase {
    QOR_SURFACE_FORMAT format;
    QOR_MEMORY_TYPE srcType, dstType;
    qor_int32 sx, sy, dx, dy, w, h;
};

// Works on packed rows as ReadPlane returns them. In the first case below, a BGRA copy from (3, 2)
// to (5, 7), the first byte moves from (2 * 33 + 3) * 4 = 276 to (7 * 31 + 5) * 4 = 888. The
// destination comes in by value, so bytes outside the rectangle pass through unchanged.
std::vector<std::uint8_t> ModelCopy(std::vector<std::uint8_t> dst, qor_int32 dstWidth,
                                    const std::vector<std::uint8_t>& src, qor_int32 srcWidth, qor_uint32 ps,
                                    qor_int32 sx, qor_int32 sy, qor_int32 dx, qor_int32 dy, qor_int32 w,
                                    qor_int32 h) {
    const std::vector<std::uint8_t> from = src;
    for (qor_int32 y = 0; y < h; ++y)
        for (qor_int32 x = 0; x < w; ++x)
            for (qor_uint32 b = 0; b < ps; ++b)
                dst[((dy + y) * dstWidth + dx + x) * ps + b] = from[((sy + y) * srcWidth + sx + x) * ps + b];
    return dst;
}

TEST(SurfaceCopyRegion, CopiesTheRectangleOnly) {
    // The cases mix host and compute memory in both directions, cross between compute devices, use
    // odd NV12 coordinates and end with a zero-width rectangle, which succeeds and changes
    // nothing.
    const RegionCase cases[] = {
        {QOR_SURFACE_BGRA, 0, 0, 3, 2, 5, 7, 11, 6},     {QOR_SURFACE_BGRA, 0, 4, 0, 0, 1, 1, 30, 20},
        {QOR_SURFACE_RGBA, 4, 0, 1, 1, 0, 0, 31, 21},    {QOR_SURFACE_R8, 4, 4, 2, 3, 4, 5, 9, 9},
        {QOR_SURFACE_R8G8, 101, 4, 0, 0, 0, 0, 17, 13},  {QOR_SURFACE_NV12, 0, 0, 0, 0, 0, 0, 31, 23},
        {QOR_SURFACE_NV12, 4, 2, 4, 2, 6, 8, 10, 12},    {QOR_SURFACE_NV12, 0, 4, 1, 3, 2, 1, 7, 5},
        {QOR_SURFACE_NV12, 102, 101, 3, 1, 0, 2, 9, 8},  {QOR_SURFACE_NV12, 4, 4, 31, 21, 0, 0, 1, 1},
        {QOR_SURFACE_BGRA, 0, 0, 0, 0, 0, 0, 0, 5},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.srcType << "->" << c.dstType << " ("
                                        << c.sx << "," << c.sy << ")->(" << c.dx << "," << c.dy << ") " << c.w
                                        << "x" << c.h);
        auto src = Alloc(c.srcType, c.format, 33, 23);
        // The destination differs from the source in width, height and origin, so mixing up the
        // two layouts would show.
        auto dst = Alloc(c.dstType, c.format, 31, 25, QORStandinSurfaceOptions{3, 1, 0, false});
        FillPatterns(src.Get(), 1);
        FillPatterns(dst.Get(), 2);
        ASSERT_EQ(src->CopySurfaceRegion(dst.Get(), c.sx, c.sy, c.dx, c.dy, c.w, c.h), QOR_OK);
        for (qor_uint32 i = 0; i < src->GetPlaneCount(); ++i) {
            QORPlane* sp = src->GetPlaneByIndex(i);
            QORPlane* dp = dst->GetPlaneByIndex(i);
            const qor_int32 k = c.format == QOR_SURFACE_NV12 && i == 1 ? 2 : 1;
            // Each side's chroma span runs from its halved start to its halved end, and the
            // smaller one counts. Copying 7 columns from x = 1 to x = 2 gives 8 / 2 - 1 / 2 = 4 at
            // the source and 9 / 2 - 2 / 2 = 3 at the destination, so 3 are copied. A single pixel
            // from x = 31 to x = 0 gives 1 and 0, so chroma stays untouched.
            const qor_int32 w = std::min((c.sx + c.w) / k - c.sx / k, (c.dx + c.w) / k - c.dx / k);
            const qor_int32 h = std::min((c.sy + c.h) / k - c.sy / k, (c.dy + c.h) / k - c.dy / k);
            const auto expected = ModelCopy(Pattern(dst.Get(), i, 2), dp->GetWidth(), Pattern(src.Get(), i, 1),
                                            sp->GetWidth(), sp->GetPixelSize(), c.sx / k, c.sy / k, c.dx / k,
                                            c.dy / k, w, h);
            EXPECT_EQ(ReadPlane(dst.Get(), i), expected) << "plane " << i;
            // The source must come out of the copy unchanged.
            EXPECT_EQ(ReadPlane(src.Get(), i), Pattern(src.Get(), i, 1)) << "plane " << i;
        }
    }
}

TEST(SurfaceCopyRegion, OverlappingCopyWithinOneSurface) {
    for (QOR_MEMORY_TYPE t : {0u, 4u}) {
        auto s = Alloc(t, QOR_SURFACE_R8, 16, 16);
        FillPatterns(s.Get(), 3);
        // Source rows 0 to 9 overlap destination rows 3 to 12. A plain top-down copy would
        // overwrite row 3 before reading it, so the result has to match a copy from an untouched
        // snapshot.
        ASSERT_EQ(s->CopySurfaceRegion(s.Get(), 0, 0, 2, 3, 12, 10), QOR_OK);
        EXPECT_EQ(ReadPlane(s.Get(), 0),
                  ModelCopy(Pattern(s.Get(), 0, 3), 16, Pattern(s.Get(), 0, 3), 16, 1, 0, 0, 2, 3, 12, 10))
            << t;
    }
}

TEST(SurfaceCopyRegion, RefusesRectanglesOutsideEitherSurface) {
    struct Bad {
        qor_int32 sx, sy, dx, dy, w, h;
    };
    // The source is 33x23 and the destination 31x24, so some cases break one limit alone: width 33
    // fits the source but not the destination, height 24 the reverse, and 18 + 7 = 25 passes the
    // last destination row. The last two would wrap if start and size were added in 32 bits.
    const Bad cases[] = {{0, 0, 0, 0, 33, 1},  {0, 0, 0, 0, 1, 24},  {1, 0, 0, 0, 32, 1}, {0, 0, 0, 0, 32, 1},
                         {0, 0, 0, 18, 4, 7},  {-1, 0, 0, 0, 2, 2},  {0, 0, 0, -2, 2, 2}, {0, 0, 0, 0, -1, 2},
                         {0, 0, 0x7fffffff, 0, 2, 2}, {0, 0x7ffffff0, 0, 0, 2, 0x7fffffff}};
    for (QOR_MEMORY_TYPE t : {0u, 4u}) {
        auto src = Alloc(t, QOR_SURFACE_NV12, 33, 23);
        auto dst = Alloc(0, QOR_SURFACE_NV12, 31, 24);
        FillPatterns(dst.Get(), 9);
        for (const Bad& b : cases)
            EXPECT_EQ(src->CopySurfaceRegion(dst.Get(), b.sx, b.sy, b.dx, b.dy, b.w, b.h), QOR_OUT_OF_RANGE)
                << t << ": " << b.sx << "," << b.sy << " " << b.dx << "," << b.dy << " " << b.w << "x" << b.h;
        // Checked after the whole list, so no refused copy may have written even part of its
        // rectangle.
        for (qor_uint32 i = 0; i < 2; ++i) EXPECT_EQ(ReadPlane(dst.Get(), i), Pattern(dst.Get(), i, 9));
    }
    auto nv12 = Alloc(0, QOR_SURFACE_NV12, 16, 16);
    auto bgra = Alloc(0, QOR_SURFACE_BGRA, 16, 16);
    EXPECT_EQ(nv12->CopySurfaceRegion(bgra.Get(), 0, 0, 0, 0, 4, 4), QOR_INVALID_FORMAT);
    EXPECT_EQ(nv12->CopySurfaceRegion(nullptr, 0, 0, 0, 0, 4, 4), QOR_INVALID_POINTER);
}

// Test-only planes: an origin, extra rows and compute kind 2.
TEST(StandinSurface, OriginExtraRowsAndSharedKind) {
    for (QOR_MEMORY_TYPE t : {0u, 4u}) {
        auto s = Alloc(t, QOR_SURFACE_NV12, 20, 10, QORStandinSurfaceOptions{6, 4, 3, true});
        QORPlane* y = s->GetPlaneByIndex(0);
        QORPlane* uv = s->GetPlaneByIndex(1);
        EXPECT_EQ(y->GetOriginX(), 6);
        EXPECT_EQ(y->GetOriginY(), 4);
        EXPECT_EQ(y->GetWidth(), 20);
        EXPECT_EQ(y->GetHeight(), 10);
        // Rows count from the top of the buffer: origin 4, height 10 and 3 extra make 17. For
        // chroma the origin and height are halved but the extra rows are not, so 2 + 5 + 3 = 10.
        EXPECT_EQ(y->GetRowCount(), 4 + 10 + 3);
        EXPECT_EQ(uv->GetOriginX(), 3);
        EXPECT_EQ(uv->GetOriginY(), 2);
        EXPECT_EQ(uv->GetRowCount(), 2 + 5 + 3);
        EXPECT_EQ(QORQuery<QORComputePlane>(y)->GetComputeKind(), QOR_COMPUTE_KIND_SHARED);
        // The shared kind belongs to the plane and not to its memory: host planes report it too,
        // and it survives the move in either direction.
        ASSERT_EQ(s->Convert(t == 0 ? 4 : 0), QOR_OK);
        EXPECT_EQ(QORQuery<QORComputePlane>(uv)->GetComputeKind(), QOR_COMPUTE_KIND_SHARED);
    }
    // A host plane's native address is its window's first pixel.
    auto s = Alloc(0, QOR_SURFACE_BGRA, 8, 8, QORStandinSurfaceOptions{2, 1, 0, false});
    FillPatterns(s.Get(), 4);
    const auto* first = static_cast<const std::uint8_t*>(s->GetPlaneByIndex(0)->GetNative());
    EXPECT_EQ(first[0], Pattern(s.Get(), 0, 4)[0]);
    QORPtr<QORSurface> out;
    // A negative origin would place the window before the start of its buffer, so the allocation
    // is refused.
    EXPECT_EQ(QORStandinAllocSurface(FullContext(), 0, QOR_SURFACE_R8, 8, 8, QORStandinSurfaceOptions{-1, 0, 0, false},
                                     &out),
              QOR_INVALID_ARGUMENT);
}

}  // namespace
