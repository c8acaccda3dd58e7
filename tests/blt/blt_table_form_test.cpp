// The bilinear kernels' table forms against their map forms on the same input: the same bytes for
// maps without rotation, scaled, mirrored, and at rectangles with unaligned edges or edges outside
// the plane (the bytes outside the rectangle included).
#include "blt_fixture.h"
#include "features/blt/blt_kernels.h"
#include "features/blt/blt_rotate.h"
#include "features/blt/units/blt_unit_support.h"
#include "features/blt/units/blt_units.h"
#include "support/plane_bytes.h"

using namespace oxa;
using namespace blt_testing;

namespace {

const wchar_t kFacility[] = L"BltTableFormTest";

// One input to both tests. The rectangles are in luma pixels and may have half-pixel edges; the
// plane test halves them for chroma, while the units and the conversion take them as they stand.
struct MapCase {
    int srcWidth, srcHeight, dstWidth, dstHeight;
    oxa_uint32 angle;
    BltRect src, dst;
};

// Rotate must give each entry a map whose rs01 is exactly zero, since the plane test asserts it; a
// quarter turn therefore does not belong here. One entry has its destination edges outside the
// plane on all four sides, -6 to 90 across a width of 84, and so checks clipping. Another starts
// and ends on half pixels, 2.5 to 63.5.
const MapCase kCases[] = {
    {70, 38, 70, 38, 0, {0, 0, 70, 38}, {0, 0, 70, 38}},   {64, 8, 32, 8, 0, {0, 0, 64, 8}, {0, 0, 32, 8}},
    {38, 22, 84, 46, 0, {1, 2, 37, 21}, {3, 2, 77, 41}},   {46, 28, 46, 28, 180, {0, 0, 46, 28}, {1, 1, 45, 27}},
    {40, 24, 84, 46, 0, {0, 0, 40, 24}, {-6, -2, 90, 50}}, {142, 80, 66, 34, 0, {5, 3, 141, 79}, {2.5f, 1, 63.5f, 33}},
    // Unscaled, so that every sample sits on a texel (the units then copy): moved, and whole
    // frames of 1080 and 2160 rows.
    {70, 38, 90, 50, 0, {5, 4, 65, 34}, {12, 8, 72, 38}},  {1920, 1080, 1920, 1080, 0, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
    {3840, 2160, 3840, 2160, 0, {0, 0, 3840, 2160}, {0, 0, 3840, 2160}},
    // Odd edges: half a chroma pair at every edge.
    {40, 24, 84, 46, 0, {1, 3, 39, 23}, {3, 1, 81, 45}},
    // 3:2, whose chroma pairs advance six texels every four samples: runs of 7, 23 and 158 quads,
    // the last over several work items.
    {96, 16, 64, 12, 0, {0, 0, 96, 16}, {0, 0, 64, 12}},   {300, 20, 200, 14, 0, {0, 0, 300, 20}, {0, 0, 200, 14}},
    {1920, 1080, 1280, 720, 0, {0, 0, 1920, 1080}, {0, 0, 1280, 720}},
};

// The map of the bilinear units: source edges + 0.5 over the source size, destination edges over
// the destination size.
BltAffineMap MapOf(oxa_uint32 angle, const BltRect& s, const BltRect& d, OxaImage* src, OxaImage* dst) {
    // The sizes are those of the planes passed in, so the rectangles must be in the same plane's
    // pixels. For chroma that means edges already halved by the caller.
    const float W = static_cast<float>(src->GetWidth()), H = static_cast<float>(src->GetHeight());
    const float dW = static_cast<float>(dst->GetWidth()), dH = static_cast<float>(dst->GetHeight());
    // Both edges of an axis move by the same half texel, so the scale is unchanged and just the
    // origin shifts. For 64 texels read from 0 to 64 the edges become 0.5 / 64 and 64.5 / 64,
    // which still span exactly 1.
    const BltRect sN = {(s.left + 0.5f) / W, (s.top + 0.5f) / H, (s.right + 0.5f) / W, (s.bottom + 0.5f) / H};
    const BltRect dN = {d.left / dW, d.top / dH, d.right / dW, d.bottom / dH};
    // The last two arguments are the size of one destination pixel in the same normalised units as
    // dN.
    return Rotate(angle, sN, dN, 1.0f / dW, 1.0f / dH);
}

class BltTableFormTest : public BltTest, public ::testing::WithParamInterface<MapCase> {
protected:
    // The result can be null, so callers assert on it before they set arguments.
    OxaKernel* Kernel(OxaKernelDesc& desc) { return device->GetKernel(OxaKernelIdOf(desc)); }
};

// Each plane is scaled twice from one source: by hand through the map kernel, and through the
// execution unit. The two whole destination planes are then compared, so the map form serves as
// the reference and no expected bytes are stored.
TEST_P(BltTableFormTest, PlaneCopiesMatchTheMapForm) {
    const MapCase& c = GetParam();
    auto src = NewFrame(OxaFrameFormat::NV12, c.srcWidth, c.srcHeight);
    testing_support::WritePlane(src->GetPlane(OxaPlaneId::PlaneY),
                                testing_support::PatternFor(src->GetPlane(OxaPlaneId::PlaneY), 1));
    testing_support::WritePlane(src->GetPlane(OxaPlaneId::PlaneUV),
                                testing_support::PatternFor(src->GetPlane(OxaPlaneId::PlaneUV), 2));
    for (const bool chroma : {false, true}) {
        const OxaPlaneId id = chroma ? OxaPlaneId::PlaneUV : OxaPlaneId::PlaneY;
        const float halve = chroma ? 0.5f : 1.0f;
        // Just the map form uses these halved edges; the units get the luma rectangles for both
        // planes. A destination of {3, 1, 81, 45} becomes {1.5, 0.5, 40.5, 22.5} here, which is
        // how whole odd luma edges turn into half-pixel chroma edges.
        const BltRect s = {c.src.left * halve, c.src.top * halve, c.src.right * halve, c.src.bottom * halve};
        const BltRect d = {c.dst.left * halve, c.dst.top * halve, c.dst.right * halve, c.dst.bottom * halve};
        // Samples in one 32-bit word: four luma bytes, or two chroma pairs of two bytes each. It
        // has to agree with the kernel chosen below.
        const int samples = chroma ? 2 : 4;
        // Indexed by the loop's bool: 0 holds the map form's bytes and 1 the table form's.
        Bytes outputs[2];
        for (const bool table : {false, true}) {
            // A new destination for each form, so that bytes left by the first cannot hide what
            // the second fails to write.
            auto dst = NewFrame(OxaFrameFormat::NV12, c.dstWidth, c.dstHeight);
            OxaImage* pSrc = src->GetPlane(id);
            OxaImage* pDst = dst->GetPlane(id);
            // Both destinations start from the same pattern. A form that writes outside the
            // rectangle, or leaves out a pixel inside it, then differs from the other in the
            // comparison.
            testing_support::WritePlane(pDst, testing_support::PatternFor(pDst, 3));
            if (table) {
                // The units take the table form for these maps at rectangles of whole or half pixels.
                const OxaResult result =
                    chroma ? filter->ExecutionUnit<BltBilinearScaleUV>()->ScaleUV(pSrc, pDst, c.src, c.dst, c.angle)
                           : filter->ExecutionUnit<BltBilinearScaleY>()->ScaleY(pSrc, pDst, c.src, c.dst, c.angle);
                ASSERT_EQ(result, OxaResult::Ok);
            } else {
                OxaKernel* k = Kernel(chroma ? kernels::CopyBltEx : kernels::CopyBlt);
                ASSERT_NE(k, nullptr);
                const BltAffineMap m = MapOf(c.angle, s, d, pSrc, pDst);
                // The comparison is exact, so for the 180 degree entry Rotate has to return a true
                // zero and not the tiny remainder that a float sine of pi leaves.
                ASSERT_EQ(m.rs01, 0.0f);
                // The source is bound as a normalised image and the destination as a plain buffer.
                // That is why the kernel is also given the destination's width, height and pitch.
                ASSERT_EQ(k->SetArgImageAs(0, pSrc, chroma ? OxaChannelOrder::RG : OxaChannelOrder::R,
                                           OxaChannelType::UnsignedInt8Norm),
                          OxaResult::Ok);
                ASSERT_EQ(k->SetArgImageAsBuffer(1, pDst), OxaResult::Ok);
                const int ints[] = {pDst->GetWidth(), pDst->GetHeight(), pDst->GetPitch()};
                for (oxa_uint32 i = 0; i < 3; ++i) ASSERT_EQ(k->SetArgInt(2 + i, ints[i]), OxaResult::Ok);
                // These fill arguments 5 to 14: the map first, then the destination rectangle at
                // 11 to 14. The rectangle must be d, in this plane's pixels, and not c.dst.
                const float floats[] = {m.m0, m.m1, m.rs00, m.rs01, m.rs10, m.rs11, d.left, d.top, d.right, d.bottom};
                for (oxa_uint32 i = 0; i < 10; ++i) ASSERT_EQ(k->SetArgFloat(5 + i, floats[i]), OxaResult::Ok);
                ASSERT_EQ(BltExecuteOverWords(kFacility, kFacility, k, d, samples), OxaResult::Ok);
            }
            // The queued work has to be finished before the plane is read and before dst goes out
            // of scope at the end of the pass.
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            outputs[table] = testing_support::ReadPlane(pDst);
        }
        // An expectation and not an assertion, so that chroma is still compared after luma
        // differs.
        EXPECT_EQ(outputs[0], outputs[1]) << (chroma ? "chroma" : "luma");
    }
}

// The same comparison for NV12 to BGRA, repeated for each conversion. Here one kernel reads both
// source planes, so the chroma position has to follow from the luma map.
TEST_P(BltTableFormTest, ConversionMatchesTheMapForm) {
    const MapCase& c = GetParam();
    auto src = NewFrame(OxaFrameFormat::NV12, c.srcWidth, c.srcHeight);
    testing_support::WritePlane(src->GetPlane(OxaPlaneId::PlaneY),
                                testing_support::PatternFor(src->GetPlane(OxaPlaneId::PlaneY), 4));
    testing_support::WritePlane(src->GetPlane(OxaPlaneId::PlaneUV),
                                testing_support::PatternFor(src->GetPlane(OxaPlaneId::PlaneUV), 5));
    // The default hue's matrix (no U in R, no V in B), with and without the gamma stage, and a
    // turned hue's, whose every weight is non-zero.
    struct Conversion {
        // Three rows of four, for R, G and B: the weights of Y, U and V, then an offset. Element 1
        // is thus R's weight of U and element 10 is B's weight of V, the two zeros of the default
        // hue.
        float forward[12];
        // 1.0 stands for no gamma stage.
        float gamma;
    };
    const Conversion conversions[] = {
        {{1.16f, 0, 1.59f, -0.87f, 1.16f, -0.39f, -0.81f, 0.53f, 1.16f, 2.01f, 0, -1.08f}, 1.0f},
        {{1.16f, 0, 1.59f, -0.87f, 1.16f, -0.39f, -0.81f, 0.53f, 1.16f, 2.01f, 0, -1.08f}, 0.8f},
        {{1.16f, -0.55f, 1.49f, -0.74f, 1.16f, -0.11f, -0.86f, 0.5f, 1.16f, 1.89f, 0.69f, -1.31f}, 1.0f},
    };
    OxaImage* pY = src->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* pUV = src->GetPlane(OxaPlaneId::PlaneUV);
    for (const Conversion& conversion : conversions) {
        const float gamma = conversion.gamma;
        OxaInterfacePtr<OxaBuffer> matrix;
        ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, sizeof(conversion.forward), &matrix),
                  OxaResult::Ok);
        // One buffer serves both forms, so a difference in the output cannot come from the
        // weights.
        ASSERT_EQ(matrix->CopyFromHost(OxaSync::Blocking, sizeof(conversion.forward), conversion.forward),
                  OxaResult::Ok);
        Bytes outputs[2];
        for (const bool table : {false, true}) {
            auto dst = NewFrame(OxaFrameFormat::BGRA, c.dstWidth, c.dstHeight);
            OxaImage* pDst = dst->GetPlane(OxaPlaneId::PlaneBGRA);
            testing_support::WritePlane(pDst, testing_support::PatternFor(pDst, 6));
            if (table) {
                // The unit takes the table form for these maps at whole-pixel rectangles.
                ASSERT_EQ(filter->ExecutionUnit<BltBilinearScaleNV12toRGB>()->ScaleNV12toRGB(
                              pY, pUV, pDst, c.src, c.dst, c.angle, gamma, matrix),
                          OxaResult::Ok);
            } else {
                OxaKernel* k = Kernel(kernels::NV12CSC);
                ASSERT_NE(k, nullptr);
                // The map is built from the luma plane and the undivided rectangles; muv carries
                // what the kernel needs in addition for chroma.
                const BltAffineMap m = MapOf(c.angle, c.src, c.dst, pY, pDst);
                float muv[2];
                AdjustDeltaUVValues(c.angle, c.src, c.dst, muv);
                // A running index, because BltSetConversionGeometry receives its address and sets
                // several arguments itself. The calls below must stay in the kernel's argument
                // order; one added or moved shifts all that follow.
                oxa_uint32 index = 0;
                ASSERT_EQ(k->SetArgImageAs(index++, pY, OxaChannelOrder::R, OxaChannelType::UnsignedInt8Norm),
                          OxaResult::Ok);
                ASSERT_EQ(k->SetArgImageAs(index++, pUV, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8Norm),
                          OxaResult::Ok);
                ASSERT_EQ(k->SetArgImage(index++, pDst), OxaResult::Ok);
                ASSERT_EQ(BltSetConversionGeometry(kFacility, kFacility, k, &index, pY, pUV, pDst, m), OxaResult::Ok);
                const float floats[] = {muv[0], muv[1], c.dst.left, c.dst.top, c.dst.right, c.dst.bottom};
                for (const float f : floats) ASSERT_EQ(k->SetArgFloat(index++, f), OxaResult::Ok);
                ASSERT_EQ(k->SetArgBuffer(index++, matrix), OxaResult::Ok);
                ASSERT_EQ(k->SetArgFloat(index++, gamma), OxaResult::Ok);
                // One sample for each word, as a BGRA pixel fills four bytes.
                ASSERT_EQ(BltExecuteOverWords(kFacility, kFacility, k, c.dst, 1), OxaResult::Ok);
            }
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            outputs[table] = testing_support::ReadPlane(pDst);
        }
        EXPECT_EQ(outputs[0], outputs[1]) << "gamma " << gamma << ", R's U weight " << conversion.forward[1];
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, BltTableFormTest, ::testing::ValuesIn(kCases));

}  // namespace
