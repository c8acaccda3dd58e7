// The Blt filter on the OpenCL device: paths, sample positions, rectangles,
// colour, tables and guard bytes.
#include <algorithm>
#include <cmath>
#include <utility>

#include "blt_fixture.h"
#include "features/blt/blt_param_storage.h"
#include "features/blt/units/blt_units.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace blt_testing;

namespace {

// Runs the blit filter on small frames whose planes are written and read back as packed bytes, and
// compares them with plain copies, values worked out on the host, or a second route through the
// filter. Tests that go by properties set them and call Run; those that need an angle or exact
// rectangles call ExecuteBlt. Counters on the fixture's device show which path was taken: the
// kernel count is that of the latest Run, while uploads and matrix buffers add up until a test
// sets them to zero. Properties stay set between the runs of a test, so the order of the settings
// matters.
constexpr OxaPlaneId Y = OxaPlaneId::PlaneY;
constexpr OxaPlaneId UV = OxaPlaneId::PlaneUV;
constexpr OxaPlaneId BGRA = OxaPlaneId::PlaneBGRA;
constexpr OxaFrameFormat NV12 = OxaFrameFormat::NV12;

// Within a test the planes get different seeds, so that a plane taken from the wrong place, or one
// left with its old bytes, shows up in the comparison.
Bytes Pattern(OxaFrame* frame, OxaPlaneId id, int seed) { return testing_support::PatternFor(frame->GetPlane(id), seed); }

// Both planes are copied unchanged as the device's plane copies, without a kernel, also where their
// rows differ in bytes (odd widths) and at heights of many rows.
TEST_F(BltTest, OneToOneNV12IsByteIdenticalWithoutAKernel) {
    // At width 69 a luma row has 69 bytes but a chroma row 2 * (69 / 2) = 68, so a copy that used
    // one row length for both planes would fail here.
    const int sizes[][2] = {{70, 38}, {69, 37}, {1030, 6}, {2053, 5}, {70, 300}, {33, 257}};
    for (const auto& size : sizes) {
        auto src = NewFrame(NV12, size[0], size[1]), dst = NewFrame(NV12, size[0], size[1]);
        const Bytes y = Pattern(src.get(), Y, 1), uv = Pattern(src.get(), UV, 2);
        Write(src.get(), Y, y);
        Write(src.get(), UV, uv);
        ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
        EXPECT_EQ(device->kernels, 0) << size[0];
        EXPECT_EQ(Read(dst.get(), Y), y) << size[0];
        EXPECT_EQ(Read(dst.get(), UV), uv) << size[0];
    }
}

TEST_F(BltTest, BilinearSamplesAtThePositionsOfTheMap) {
    // 2:1 down: destination column x reads the source at 2x + 0.5 (texel 2x).
    auto src = NewFrame(NV12, 64, 8), half = NewFrame(NV12, 32, 8);
    // Even columns are 0 and odd ones 255, so the result tells the sample position: at 2x + 0.5
    // the sample is the centre of an even texel and gives 0, whereas at 2x + 1 it would lie
    // between two texels and give about 128.
    Bytes y(64 * 8);
    for (int i = 0; i < 64 * 8; ++i) y[i] = (i % 64) % 2 ? 255 : 0;
    Write(src.get(), Y, y);
    Fill(src.get(), UV, 128);
    ASSERT_EQ(Run(src.get(), half.get()), OxaResult::Ok);
    EXPECT_EQ(Read(half.get(), Y), Bytes(32 * 8, 0));

    // 2x up of [0, 200]: 0, 100, 200, 200.
    auto small = NewFrame(NV12, 2, 2), large = NewFrame(NV12, 4, 4);
    // Here the map is x / 2 + 0.5. Column 1 reads at 1.0, halfway between the texel centres 0.5
    // and 1.5, which gives 100; column 2 reads at 1.5 and gives 200; column 3 reads at 2.0, where
    // the edge texel is repeated. Both rows are equal, so the vertical position has no effect on
    // the values.
    Write(small.get(), Y, {0, 200, 0, 200});
    Fill(small.get(), UV, 128);
    ASSERT_EQ(Run(small.get(), large.get()), OxaResult::Ok);
    const Bytes up = Read(large.get(), Y);
    EXPECT_EQ(Bytes(up.begin(), up.begin() + 4), (Bytes{0, 100, 200, 200}));
}

TEST_F(BltTest, CrossedRectangleKeysCopySourceColumnsIntoDestinationColumns) {
    auto src = NewFrame(NV12, 64, 64), dst = NewFrame(NV12, 64, 64);
    const Bytes y = Pattern(src.get(), Y, 3), uv = Pattern(src.get(), UV, 4);
    const Bytes oldY = Pattern(dst.get(), Y, 5), oldUV = Pattern(dst.get(), UV, 6);
    Write(src.get(), Y, y);
    Write(src.get(), UV, uv);
    Write(dst.get(), Y, oldY);
    Write(dst.get(), UV, oldUV);
    // The Output keys choose the source rectangle and the Input keys the destination rectangle.
    // Source columns 32 to 63 therefore land in destination columns 0 to 31, and the rest keeps
    // its old bytes. The edges that are not set stay at the frame's own, so the full height is
    // copied.
    SetInt(L"OutputLeft", 32);
    SetInt(L"OutputRight", 64);
    SetInt(L"InputRight", 32);
    ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    const Bytes outY = Read(dst.get(), Y), outUV = Read(dst.get(), UV);
    for (int row = 0; row < 64; ++row)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(outY[row * 64 + x], x < 32 ? y[row * 64 + 32 + x] : oldY[row * 64 + x]) << x << "," << row;
    // A chroma pair takes two bytes for two luma columns, so the byte offsets in a row are the
    // same as for luma, and just the number of rows is halved.
    for (int row = 0; row < 32; ++row)
        for (int b = 0; b < 64; ++b)
            ASSERT_EQ(outUV[row * 64 + b], b < 32 ? uv[row * 64 + 32 + b] : oldUV[row * 64 + b]) << b << "," << row;
}

// Destination rectangles at unaligned edges: exactly the pixels inside are
// written, chroma pairs by their first luma column.
TEST_F(BltTest, UnalignedRectanglesWriteExactlyTheirPixels) {
    // The order is left, top, right, bottom, with right and bottom outside the rectangle. The same
    // rectangle serves as source and destination, so the blit is 1:1 at an offset and the pixels
    // inside must equal the source at the same place.
    const BltRect rects[] = {{2, 0, 30, 8}, {6, 2, 40, 8}, {3, 1, 37, 7}, {14, 0, 20, 4}};
    for (const BltRect& r : rects) {
        auto src = NewFrame(NV12, 48, 8), dst = NewFrame(NV12, 48, 8);
        const Bytes y = Pattern(src.get(), Y, 7), uv = Pattern(src.get(), UV, 8);
        const Bytes oldY = Pattern(dst.get(), Y, 9), oldUV = Pattern(dst.get(), UV, 10);
        Write(src.get(), Y, y);
        Write(src.get(), UV, uv);
        Write(dst.get(), Y, oldY);
        Write(dst.get(), UV, oldUV);
        oxa_int32 scale = -1;
        const oxa_uint32 angle = 0;
        const BltColorAdjust neutral = {0, 1, 0, 1, 1, 0};
        ASSERT_EQ(filter->ExecuteBlt(src.get(), dst.get(), r, r, &angle, &scale, &neutral), OxaResult::Ok);
        const Bytes outY = Read(dst.get(), Y), outUV = Read(dst.get(), UV);
        for (int row = 0; row < 8; ++row)
            for (int x = 0; x < 48; ++x) {
                const bool inside = x >= r.left && x < r.right && row >= r.top && row < r.bottom;
                ASSERT_EQ(outY[row * 48 + x], inside ? y[row * 48 + x] : oldY[row * 48 + x])
                    << r.left << ": " << x << "," << row;
            }
        for (int row = 0; row < 4; ++row)
            for (int pair = 0; pair < 24; ++pair) {
                // For the rectangle {3, 1, 37, 7} the pairs 2 to 18 in chroma rows 1 to 3 are
                // written. Pair 1 covers luma columns 2 and 3 and stays as it was, although column
                // 3 is inside, because its first column is not.
                const bool inside = 2 * pair >= r.left && 2 * pair < r.right && 2 * row >= r.top && 2 * row < r.bottom;
                for (int b = 0; b < 2; ++b) {
                    const int i = row * 48 + 2 * pair + b;
                    ASSERT_EQ(outUV[i], inside ? uv[i] : oldUV[i]) << r.left << ": pair " << pair << "," << row;
                }
            }
    }
}

TEST_F(BltTest, HalfTurnAtOneToOneIsTheExactMirror) {
    auto src = NewFrame(NV12, 24, 6), dst = NewFrame(NV12, 24, 6);
    const Bytes y = Pattern(src.get(), Y, 11), uv = Pattern(src.get(), UV, 12);
    Write(src.get(), Y, y);
    Write(src.get(), UV, uv);
    const BltRect r = {0, 0, 24, 6};
    const oxa_uint32 angle = 180;
    oxa_int32 scale = -1;
    const BltColorAdjust neutral = {0, 1, 0, 1, 1, 0};
    ASSERT_EQ(filter->ExecuteBlt(src.get(), dst.get(), r, r, &angle, &scale, &neutral), OxaResult::Ok);
    const Bytes outY = Read(dst.get(), Y), outUV = Read(dst.get(), UV);
    // Both axes are turned round: destination pixel (0, 0) comes from source pixel (23, 5). The
    // match is exact, so the turned sample positions must fall on texel centres without blending.
    for (int row = 0; row < 6; ++row)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(outY[row * 24 + x], y[(5 - row) * 24 + 23 - x]) << x << "," << row;
    // Pairs move as units: pair 0 comes from pair 11 with its two bytes in the same order.
    // Mirroring the row byte by byte would exchange U and V.
    for (int row = 0; row < 3; ++row)
        for (int pair = 0; pair < 12; ++pair)
            for (int b = 0; b < 2; ++b)
                ASSERT_EQ(outUV[row * 24 + 2 * pair + b], uv[(2 - row) * 24 + 2 * (11 - pair) + b]) << pair << "," << row;
}

TEST_F(BltTest, RotatedTableBlitRotatesLumaLikeChroma) {
    auto src = NewFrame(NV12, 16, 32), bilinear = NewFrame(NV12, 32, 16), bicubic = NewFrame(NV12, 32, 16);
    Write(src.get(), Y, Pattern(src.get(), Y, 13));
    Write(src.get(), UV, Pattern(src.get(), UV, 14));
    // Turned by 90 degrees, the 16x32 source has just the size of the 32x16 destination, so
    // nothing is scaled and the two scale types must agree on luma. A table pass that left out the
    // angle would squeeze the picture instead and differ from the bilinear one.
    const BltRect s = {0, 0, 16, 32}, d = {0, 0, 32, 16};
    const oxa_uint32 angle = 90;
    const BltColorAdjust neutral = {0, 1, 0, 1, 1, 0};
    oxa_int32 scale = BltScaleBilinear;
    ASSERT_EQ(filter->ExecuteBlt(src.get(), bilinear.get(), s, d, &angle, &scale, &neutral), OxaResult::Ok);
    scale = BltScaleBicubic;
    ASSERT_EQ(filter->ExecuteBlt(src.get(), bicubic.get(), s, d, &angle, &scale, &neutral), OxaResult::Ok);
    EXPECT_EQ(Read(bicubic.get(), Y), Read(bilinear.get(), Y));
}

TEST_F(BltTest, RectanglesBeyondThePlaneAndEmptyOnesAreSafe) {
    auto src = NewFrame(NV12, 32, 16), dst = NewFrame(NV12, 32, 16);
    const Bytes y = Pattern(src.get(), Y, 15);
    Write(src.get(), Y, y);
    Fill(src.get(), UV, 100);
    const Bytes old = Pattern(dst.get(), Y, 16);
    Write(dst.get(), Y, old);
    const oxa_uint32 angle = 0;
    const BltColorAdjust neutral = {0, 1, 0, 1, 1, 0};
    for (oxa_int32 scale : {0, 1}) {
        // Shifted left by 8: destination x reads source x + 8.
        const BltRect s = {0, 0, 32, 16}, d = {-8, 0, 24, 16};
        ASSERT_EQ(filter->ExecuteBlt(src.get(), dst.get(), s, d, &angle, &scale, &neutral), OxaResult::Ok);
        const Bytes out = Read(dst.get(), Y);
        for (int row = 0; row < 16; ++row)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(out[row * 32 + x], x < 24 ? y[row * 32 + x + 8] : old[row * 32 + x]) << scale << ":" << x;
        // This rectangle passes the plane on all four sides and is also a scaled blit, 500x400
        // from 32x16. The call has to succeed; the pixels it draws are not compared.
        const BltRect beyond = {-100, -100, 400, 300};
        ASSERT_EQ(filter->ExecuteBlt(src.get(), dst.get(), s, beyond, &angle, &scale, &neutral), OxaResult::Ok);
        // The blit above has drawn over the plane. The old bytes are put back for the next scale
        // type and for the empty rectangles after the loop, which must leave them as they are.
        Write(dst.get(), Y, old);
    }
    const BltRect zero = {};
    oxa_int32 scale = -1;
    ASSERT_EQ(filter->ExecuteBlt(src.get(), dst.get(), zero, zero, &angle, &scale, &neutral), OxaResult::Ok);
    EXPECT_EQ(Read(dst.get(), Y), old);
}

TEST_F(BltTest, FormatPairsAndNegotiation) {
    auto bgra = NewFrame(OxaFrameFormat::BGRA, 16, 16), nv12 = NewFrame(NV12, 16, 16);
    // The same unsupported pair is refused twice over, with different codes: MetaMismatch when a
    // frame is run, InvalidArgument when the input is negotiated.
    EXPECT_EQ(Run(bgra.get(), nv12.get()), OxaResult::MetaMismatch);
    testing_support::TraceCapture traces;
    OxaFrameMeta meta = {OxaFrameFormat::BGRA, OxaFrameType::Progressive, 16, 16, OxaPlanesSet::None};
    EXPECT_EQ(filter->NegotiateInput(&meta), OxaResult::InvalidArgument);
    // The trace is compared as text, including the condition as it is spelled in the filter and
    // the line end, so rewording that check changes the result here.
    EXPECT_TRUE(traces.Has(L"(OxaFrameFormat::NV12 == pInMeta->format) failed\n"));
    meta = {NV12, OxaFrameType::Field, 16, 16, OxaPlanesSet::None};
    EXPECT_EQ(filter->NegotiateInput(&meta), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pInMeta->type == OxaFrameType::Progressive) failed\n"));
    meta.type = OxaFrameType::Progressive;
    ASSERT_EQ(filter->NegotiateInput(&meta), OxaResult::Ok);
    // The plane set went in as None, so this value was filled in by the negotiation.
    EXPECT_EQ(meta.planes, OxaPlanesSet{6});
    OxaFrameOutputMeta out = {};
    out.format = OxaFrameFormat::BGRA;
    // The field starts with a set other than None so that the check below can tell that
    // NegotiateOutput clears it.
    out.inPlace = OxaPlanesSet{6};
    ASSERT_EQ(filter->NegotiateOutput(&meta, &out), OxaResult::Ok);
    EXPECT_EQ(out.planes, OxaPlanesSet{32});
    EXPECT_EQ(out.inPlace, OxaPlanesSet::None);
}

class BltColorTest : public BltTest {
protected:
    // The BGRA pixel of a uniform NV12 frame, which every pixel has: in work-groups wholly
    // inside the frame (8 by 8 pixels) and at its edges.
    Bytes Convert(std::uint8_t luma, std::uint8_t u = 128, std::uint8_t v = 128) {
        // With groups of 8 by 8 pixels, 21x10 gives two whole groups in the first 8 rows, then 5
        // columns and 2 rows that lie in edge groups. The odd width also leaves the last column
        // without a chroma pair of its own.
        constexpr int kWidth = 21, kHeight = 10;
        auto src = NewFrame(NV12, kWidth, kHeight), dst = NewFrame(OxaFrameFormat::BGRA, kWidth, kHeight);
        Fill(src.get(), Y, luma);
        Bytes uv;
        // An odd width is rounded down, so there are 10 pairs in each of the 5 chroma rows.
        for (int i = 0; i < kWidth / 2 * (kHeight / 2); ++i) uv.insert(uv.end(), {u, v});
        Write(src.get(), UV, uv);
        EXPECT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
        const Bytes out = Read(dst.get(), BGRA);
        const Bytes pixel(out.begin(), out.begin() + 4);
        for (std::size_t i = 4; i < out.size(); i += 4) EXPECT_EQ(Bytes(out.begin() + i, out.begin() + i + 4), pixel) << i / 4;
        return pixel;
    }
};

void ExpectWithin1(const Bytes& got, const Bytes& expected) {
    // A difference in size ends the check here, before the loop could read past the shorter
    // vector. The tolerance of 1 leaves room for rounding that differs between device and host.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_LE(std::abs(got[i] - expected[i]), 1) << "byte " << i;
}

TEST_F(BltColorTest, Bt601FullRangeNeutralBrightnessAndGamma) {
    SetInt(L"DynamicRange", 2);
    ExpectWithin1(Convert(16), {0, 0, 0, 255});
    ExpectWithin1(Convert(235), {255, 255, 255, 255});
    SetFloat(L"Brightness", 10);
    // Brightness is added before the range is widened: 16 + 10 gives (26 - 16) * 1.1643835 = 11.6,
    // so 12. Added afterwards it would give 10, which is outside the tolerance.
    ExpectWithin1(Convert(16), {12, 12, 12, 255});
    // Brightness goes back to 0 so that gamma acts alone. For luma 126 that is (110 * 1.1643835 /
    // 255) ^ (1 / 2) = 0.709, or 181 of 255.
    SetFloat(L"Brightness", 0);
    SetFloat(L"Gamma", 2);
    ExpectWithin1(Convert(126), {181, 181, 181, 255});
}

TEST_F(BltColorTest, ColourMatchesTheHostMatrix) {
    SetInt(L"DynamicRange", 5);
    SetFloat(L"Hue", 12);
    SetFloat(L"Saturation", 1.4f);
    SetFloat(L"Contrast", 0.8f);
    const oxa_int32 range = 5;
    float table[BltMatrixFloats], m[BltMatrixFloats];
    // The arguments are brightness, contrast, hue and saturation, in that order, and must repeat
    // the settings above, with brightness at its neutral 0. The comparison then covers the
    // device's use of the matrix.
    FillConversionTable(0, 0.8f, 12, 1.4f, &range, table);
    BltForwardMatrix(table, m);
    for (int luma : {20, 90, 200}) {
        // The fourth entry is 1 so that the last column of each matrix row acts as an offset.
        // Chroma 60 and 190 lie well away from 128, which makes hue and saturation count.
        const float v[4] = {luma / 255.0f, 60 / 255.0f, 190 / 255.0f, 1};
        Bytes expected(4, 255);
        for (int r = 0; r < 3; ++r) {
            const float c = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2] + m[4 * r + 3] * v[3];
            // Matrix row 0 is red, while BGRA keeps red in byte 2, hence 2 - r; byte 3 keeps the
            // 255 it was given as alpha. Adding 0.5 before the cast rounds to nearest, and the
            // clamp comes first because a value outside 0 to 255 cannot be cast to a byte.
            expected[2 - r] = static_cast<std::uint8_t>(std::clamp(c * 255 + 0.5f, 0.0f, 255.0f));
        }
        ExpectWithin1(Convert(static_cast<std::uint8_t>(luma), 60, 190), expected);
    }
}

TEST_F(BltColorTest, OneSettingOnManyFramesAllocatesOneMatrix) {
    SetFloat(L"Brightness", 5);
    auto src = NewFrame(NV12, 16, 16), dst = NewFrame(OxaFrameFormat::BGRA, 16, 16);
    // The counter adds up over runs, so it is set to zero before the loop; the one buffer counted
    // is that of the first frame.
    device->matrixBuffers = 0;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    EXPECT_EQ(device->matrixBuffers, 1);
    EXPECT_EQ(filter->GetCscMatrixCount(), 1u);
}

TEST_F(BltColorTest, DistinctMatricesBeyondTheCacheStartItAfresh) {
    OxaBuffer* last = nullptr;
    const oxa_int32 range = 2;
    // Brightness moves in steps of 0.25, which a float holds exactly, so the 300 keys are distinct
    // and 299.0f / 4 below is the very key of the last round.
    for (int i = 0; i < 300; ++i) {
        OxaInterfacePtr<OxaBuffer> matrix;
        ASSERT_EQ(filter->GetCSCMatrix(static_cast<float>(i) / 4, 1, 0, 1, &range, &matrix), OxaResult::Ok);
        ASSERT_LE(filter->GetCscMatrixCount(), 255u);
        // The raw pointer serves for comparison and holds no reference. The entry in the cache
        // keeps the buffer alive after the local pointer is gone.
        last = matrix;
    }
    // The first 255 matrices fill the cache, number 256 empties it and becomes its first entry,
    // and number 300 is then entry 45.
    EXPECT_EQ(filter->GetCscMatrixCount(), 300u - 255u);
    OxaInterfacePtr<OxaBuffer> again;
    ASSERT_EQ(filter->GetCSCMatrix(299.0f / 4, 1, 0, 1, &range, &again), OxaResult::Ok);
    EXPECT_EQ(again.Get(), last);
}

TEST_F(BltColorTest, NV12ColourPassRunsOnlyWhenNeeded) {
    auto src = NewFrame(NV12, 32, 8), dst = NewFrame(NV12, 32, 8);
    Write(src.get(), Y, Pattern(src.get(), Y, 17));
    Write(src.get(), UV, Pattern(src.get(), UV, 18));
    // At these two settings nothing has to be changed in NV12, and the blit stays a plain copy of
    // both planes.
    for (oxa_int32 range : {0, 2}) {
        SetInt(L"DynamicRange", range);
        ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
        EXPECT_EQ(device->kernels, 0) << range;
    }
    // One launch covers luma and chroma together, since the plane copies of the other branch need
    // no kernel and no second pass is counted.
    for (oxa_int32 range : {1, 3, 4, 5}) {
        SetInt(L"DynamicRange", range);
        ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
        EXPECT_EQ(device->kernels, 1) << range;
    }
    // Neutral studio range: the composed matrix is the identity within rounding.
    SetInt(L"DynamicRange", 3);
    ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    const Bytes in = Read(src.get(), Y), out = Read(dst.get(), Y);
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_LE(std::abs(in[i] - out[i]), 1) << i;
}

TEST_F(BltColorTest, HueWithoutSaturationGivesNeutralChroma) {
    auto src = NewFrame(NV12, 32, 8), dst = NewFrame(NV12, 32, 8);
    Write(src.get(), Y, Pattern(src.get(), Y, 19));
    Write(src.get(), UV, Pattern(src.get(), UV, 20));
    SetFloat(L"Hue", 30);
    // Saturation 0 takes away the whole distance of the chroma from 128, so the hue turn has
    // nothing left to turn and the match can be exact.
    SetFloat(L"Saturation", 0);
    ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    EXPECT_EQ(Read(dst.get(), UV), Bytes(32 * 4, 128));
}

// Width 13: the last luma column has no chroma pair of its own and takes the last one.
TEST_F(BltColorTest, GammaOnNV12MatchesTheHostRoundTrip) {
    SetInt(L"DynamicRange", 2);
    SetFloat(L"Gamma", 2);
    // Grey: R = G = B = (1.1643835 (120 - 16) / 255)^0.5, back to luma with 0.257 + 0.504 + 0.098.
    const float c = std::pow(1.1643835f * 104 / 255, 0.5f);
    // The root is 0.689, so the expected luma is 0.689 * 0.859 + 0.062 = 0.654, or 167 of 255.
    // That is far enough from the 120 put in for a gamma step left out to fail.
    const int expected = static_cast<int>((c * 0.859f + 0.062f) * 255 + 0.5f);
    for (int width : {16, 13}) {
        auto src = NewFrame(NV12, width, 2), dst = NewFrame(NV12, width, 2);
        Fill(src.get(), Y, 120);
        Fill(src.get(), UV, 128);
        ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
        const Bytes out = Read(dst.get(), Y);
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_LE(std::abs(out[i] - expected), 1) << width << ": " << i;
        EXPECT_EQ(Read(dst.get(), UV), Read(src.get(), UV)) << width;
    }
}

// Bytes of a tile of a plane of packed rows rowBytes wide.
Bytes Tile(const Bytes& plane, int rowBytes, int x, int y, int tileBytes, int rows) {
    // The offset x and the width tileBytes count bytes, not pixels. Nothing is clipped, so the
    // tile must lie wholly inside the plane.
    Bytes tile;
    for (int r = 0; r < rows; ++r)
        tile.insert(tile.end(), plane.begin() + (y + r) * rowBytes + x, plane.begin() + (y + r) * rowBytes + x + tileBytes);
    return tile;
}

// Each 2x2 block and its chroma pair are adjusted on their own, so a frame larger than a
// work-group (64 columns by 32 rows) gives in its inner groups the bytes that small frames,
// all edge groups, give.
TEST_F(BltColorTest, InnerWorkGroupsAdjustLikeEdgeGroups) {
    // The frame is three groups wide and three high. The tile at (72, 40) lies in the middle
    // group, columns 64 to 127 and rows 32 to 63, and the others along the frame's borders. The
    // offsets are even, so a tile cut out on its own keeps the same 2x2 blocks and pairs.
    constexpr int kWidth = 192, kHeight = 96, kTile = 16;
    auto src = NewFrame(NV12, kWidth, kHeight), dst = NewFrame(NV12, kWidth, kHeight);
    const Bytes y = Pattern(src.get(), Y, 21), uv = Pattern(src.get(), UV, 22);
    Write(src.get(), Y, y);
    Write(src.get(), UV, uv);
    SetInt(L"DynamicRange", 2);
    SetFloat(L"Hue", -20);
    for (float gamma : {1.0f, 1.6f}) {
        SetFloat(L"Gamma", gamma);
        ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
        const Bytes outY = Read(dst.get(), Y), outUV = Read(dst.get(), UV);
        for (int ty : {0, 40, kHeight - kTile})
            for (int tx : {0, 72, kWidth - kTile}) {
                auto tileSrc = NewFrame(NV12, kTile, kTile), tileDst = NewFrame(NV12, kTile, kTile);
                Write(tileSrc.get(), Y, Tile(y, kWidth, tx, ty, kTile, kTile));
                // A pair has two bytes for two luma columns, so tx is the byte offset in chroma as
                // well, while the row offset and the number of rows are halved.
                Write(tileSrc.get(), UV, Tile(uv, kWidth, tx, ty / 2, kTile, kTile / 2));
                ASSERT_EQ(Run(tileSrc.get(), tileDst.get()), OxaResult::Ok);
                EXPECT_EQ(Read(tileDst.get(), Y), Tile(outY, kWidth, tx, ty, kTile, kTile)) << gamma << " " << tx << "," << ty;
                EXPECT_EQ(Read(tileDst.get(), UV), Tile(outUV, kWidth, tx, ty / 2, kTile, kTile / 2))
                    << gamma << " " << tx << "," << ty;
            }
    }
}

TEST_F(BltTest, BicubicStepStaysWithinItsNeighboursAndUsesFloatRatios) {
    auto src = NewFrame(NV12, 16, 4), dst = NewFrame(NV12, 64, 16);
    Bytes y(16 * 4);
    for (int i = 0; i < 16 * 4; ++i) y[i] = (i % 16) < 8 ? 0 : 255;
    Write(src.get(), Y, y);
    Fill(src.get(), UV, 128);
    SetInt(L"ScaleType", 1);
    ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    const Bytes out = Read(dst.get(), Y);
    for (int row = 0; row < 16; ++row) {
        // The source rises once, from 0 to 255 at column 8, so a result that falls anywhere along
        // a row would be ringing from the filter.
        for (int x = 1; x < 64; ++x) ASSERT_GE(out[row * 64 + x], out[row * 64 + x - 1]) << x;
        EXPECT_EQ(out[row * 64], 0);
        EXPECT_EQ(out[row * 64 + 63], 255);
        // At 4x up, column x reads at x / 4 + 0.5. Column 20 reads at 5.5, where the four texels 4
        // to 7 are 0, and column 36 at 9.5, where texels 8 to 11 are 255. With a whole-number
        // ratio 16 / 64 would be 0, and the entire row would read one place.
        EXPECT_EQ(out[row * 64 + 20], 0);
        EXPECT_EQ(out[row * 64 + 36], 255);
    }
}

TEST_F(BltTest, TablesUploadOnlyWhenNewOrChanged) {
    auto src = NewFrame(NV12, 64, 32), dst = NewFrame(OxaFrameFormat::BGRA, 96, 48);
    Fill(src.get(), Y, 50);
    Fill(src.get(), UV, 128);
    SetInt(L"ScaleType", 2);
    device->imageUploads = 0;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    EXPECT_EQ(device->imageUploads, 1);
    // This narrows the destination from 96 to 80 columns. The table for this scale type is made
    // from the two rectangles, so a new ratio needs a new upload.
    SetInt(L"InputRight", 80);
    ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    EXPECT_EQ(device->imageUploads, 2);
    // Reset drops the table, so the next run uploads it again although no setting has changed.
    filter->Reset();
    ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    EXPECT_EQ(device->imageUploads, 3);
    SetInt(L"ScaleType", 1);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    EXPECT_EQ(device->imageUploads, 4);
}

// A filter kept over a run of frames against a fresh filter on each frame: the same bytes, with the
// weights pass only on frames whose positions or coefficients are new to the kept one.
TEST_F(BltTest, KeptWeightsFollowTheirPositionsAndCoefficients) {
    struct Frame {
        oxa_int32 scale, inputRight;
        bool reset, weights;
    };
    // The list also shows that one set of weights is kept, not a set for each setting. The frame
    // {2, 80} after the two with scale 1 needs the pass again, though the same weights were made
    // earlier, and so does the return to {2, 0} at the end.
    const Frame frames[] = {{2, 0, false, true},  {2, 0, false, false}, {2, 80, false, true},
                            {2, 80, false, false}, {2, 80, true, true},  {1, 80, false, true},
                            {1, 80, false, false}, {2, 80, false, true}, {2, 0, false, true}};
    auto src = NewFrame(NV12, 64, 32);
    Write(src.get(), Y, Pattern(src.get(), Y, 7));
    Write(src.get(), UV, Pattern(src.get(), UV, 8));
    // Besides the weights: the luma pass and the chroma copy, or one pass with chroma.
    for (const auto& [format, passes] : {std::pair{NV12, 2}, std::pair{OxaFrameFormat::BGRA, 1}}) {
        // For NV12 the comparison is limited to luma, the plane that the weights are used on.
        const OxaPlaneId out = format == NV12 ? Y : BGRA;
        for (size_t i = 0; i < std::size(frames); ++i) {
            const Frame& f = frames[i];
            SetInt(L"ScaleType", f.scale);
            SetInt(L"InputRight", f.inputRight);
            if (f.reset) filter->Reset();
            auto kept = NewFrame(format, 96, 48), fresh = NewFrame(format, 96, 48);
            ASSERT_EQ(Run(src.get(), kept.get()), OxaResult::Ok);
            // The count is read before the second filter runs, because that filter launches its
            // kernels on the same device.
            EXPECT_EQ(device->kernels, passes + (f.weights ? 1 : 0)) << "frame " << i;
            // The second filter reads the same property storage and so has the same settings, but
            // it has kept nothing from earlier frames.
            const OxaFilterParams params{device, &storage, "Blt"};
            BltFilter other(&params);
            ASSERT_EQ(other.Init(), OxaResult::Ok);
            ASSERT_EQ(other.Process(&context, src.get(), fresh.get()), OxaResult::Ok);
            // Process is called here without Run, so the test finishes the queue itself before it
            // ends the filter and reads the frame.
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            ASSERT_EQ(other.Terminate(), OxaResult::Ok);
            EXPECT_EQ(Read(kept.get(), out), Read(fresh.get(), out)) << "frame " << i;
        }
        // The list ends with the setting it starts with. Without this reset the first frame of the
        // next format would find its weights still there, and the count expected for it would be
        // wrong.
        filter->Reset();
    }
}

// A table-scaled NV12 blit makes the chroma in the luma's launch where the chroma's table form has
// a run of quads (3:2): the same bytes as the two units alone, in one launch instead of two.
TEST_F(BltTest, ChromaInTheLumaLaunchMatchesTheUnitsAlone) {
    struct Case {
        int srcWidth, srcHeight, dstWidth, dstHeight, launches;
    };
    // The four cases with one launch shrink the width 3:2, such as 96 to 64 or 300 to 200; their
    // heights may have another ratio, such as 16 to 12. The last case is 2:1, and its chroma takes
    // a launch of its own.
    const Case cases[] = {{96, 16, 64, 12, 1},      {300, 20, 200, 14, 1},
                          {1920, 1080, 1280, 720, 1}, {2880, 16, 1920, 12, 1},
                          {64, 32, 32, 16, 2}};
    for (const Case& c : cases)
        for (const oxa_int32 scale : {BltScaleBicubic, BltScaleLanczos}) {
            auto src = NewFrame(NV12, c.srcWidth, c.srcHeight);
            Write(src.get(), Y, Pattern(src.get(), Y, 11));
            Write(src.get(), UV, Pattern(src.get(), UV, 12));
            SetInt(L"ScaleType", scale);
            auto joined = NewFrame(NV12, c.dstWidth, c.dstHeight), alone = NewFrame(NV12, c.dstWidth, c.dstHeight);
            ASSERT_EQ(Run(src.get(), joined.get()), OxaResult::Ok);
            // The second run finds the weights made by the first, so the count below holds the
            // scaling launches without the weights pass.
            ASSERT_EQ(Run(src.get(), joined.get()), OxaResult::Ok);
            EXPECT_EQ(device->kernels, c.launches) << c.srcWidth << " " << scale;
            const BltRect srcRect = {0, 0, static_cast<float>(c.srcWidth), static_cast<float>(c.srcHeight)};
            const BltRect dstRect = {0, 0, static_cast<float>(c.dstWidth), static_cast<float>(c.dstHeight)};
            OxaInterfacePtr<OxaImage> coefficients;
            ASSERT_EQ(scale == BltScaleBicubic ? filter->GetBicubicTable(&coefficients)
                                               : filter->GetLanczosTable(srcRect, dstRect, &coefficients),
                      OxaResult::Ok);
            ASSERT_EQ(filter->ExecutionUnit<BltBicubicScaleY>()->ScaleY(src->GetPlane(Y), alone->GetPlane(Y), srcRect,
                                                                        dstRect, 0, BltBicubicFilterPhases,
                                                                        coefficients),
                      OxaResult::Ok);
            // The chroma of a table-scaled blit is bilinear, so the reference for both scale types
            // comes from the bilinear unit.
            ASSERT_EQ(filter->ExecutionUnit<BltBilinearScaleUV>()->ScaleUV(src->GetPlane(UV), alone->GetPlane(UV),
                                                                          srcRect, dstRect, 0),
                      OxaResult::Ok);
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            EXPECT_EQ(Read(joined.get(), Y), Read(alone.get(), Y)) << c.srcWidth << " " << scale;
            EXPECT_EQ(Read(joined.get(), UV), Read(alone.get(), UV)) << c.srcWidth << " " << scale;
        }
}

TEST_F(BltTest, ExtraBlitsDrawAfterTheMainBlit) {
    auto src = NewFrame(NV12, 32, 8), original = NewFrame(NV12, 32, 8), dst = NewFrame(NV12, 32, 8);
    Fill(src.get(), Y, 10);
    Fill(src.get(), UV, 128);
    Fill(original.get(), Y, 200);
    Fill(original.get(), UV, 128);
    BltParamStorage* raw = nullptr;
    ASSERT_EQ(BltParamStorage::Create(&raw), OxaResult::Ok);
    OxaInterfacePtr<BltParamStorage> extra;
    *&extra = raw;
    // The first entry covers the left 16 of 32 columns. The empty one is added after it and must
    // neither fail the blit nor change a pixel.
    const BltRect half = {0, 0, 16, 8}, zero = {};
    const oxa_uint32 angle = 0;
    const oxa_int32 scale = -1;
    const BltColorAdjust neutral = {0, 1, 0, 1, 1, 0};
    ASSERT_EQ(extra->Add(original.get(), &half, &half, &angle, &scale, &neutral), OxaResult::Ok);
    ASSERT_EQ(extra->Add(original.get(), &zero, &zero, &angle, &scale, &neutral), OxaResult::Ok);
    // The filter gets the extra blits through the context that Run passes on, not through its
    // properties.
    ASSERT_EQ(context.SetProperty(BLT_PARAM_STORAGE_KEY, static_cast<OxaInterface*>(extra.Get())), OxaResult::Ok);
    ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);
    // The extra blit is 1:1 and neutral too, so it is also made as a plane copy.
    EXPECT_EQ(device->kernels, 0);
    const Bytes out = Read(dst.get(), Y);
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(out[row * 32 + x], x < 16 ? 200 : 10) << x;
    // The context belongs to the fixture, so the storage is taken out before this test's frames
    // go.
    context.RemoveProperty(BLT_PARAM_STORAGE_KEY);
}

// Scaled blits into a rectangle inside a larger frame at odd and unaligned
// sizes: everything outside the rectangle keeps its guard bytes.
struct GuardCase {
    // The rectangle is the one drawn into; the destination frame is 8 larger in both directions.
    int srcW, srcH, rectW, rectH;
    OxaFrameFormat out;
    oxa_int32 scale;
};

class BltGuardTest : public BltTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(BltGuardTest, GuardBytesAroundTheDestinationStayUntouched) {
    const GuardCase c = GetParam();
    // Starting at 3 leaves 3 guard columns on the left and 5 on the right, and the same for rows.
    // The odd start puts the rectangle's edge in the middle of a chroma pair.
    const int left = 3, top = 3, W = c.rectW + 8, H = c.rectH + 8;
    auto src = NewFrame(NV12, c.srcW, c.srcH), dst = NewFrame(c.out, W, H);
    Write(src.get(), Y, Pattern(src.get(), Y, 21));
    Write(src.get(), UV, Pattern(src.get(), UV, 22));
    const std::uint8_t guard = 0xA5;
    const bool nv12 = c.out == NV12;
    Fill(dst.get(), nv12 ? Y : BGRA, guard);
    if (nv12) Fill(dst.get(), UV, guard);
    SetInt(L"InputLeft", left);
    SetInt(L"InputTop", top);
    SetInt(L"InputRight", left + c.rectW);
    SetInt(L"InputBottom", top + c.rectH);
    SetInt(L"ScaleType", c.scale);
    // Brightness off neutral brings the colour adjustment into the NV12 cases too, so its writes
    // are held to the same limits as those of the scaling.
    SetFloat(L"Brightness", 3);
    ASSERT_EQ(Run(src.get(), dst.get()), OxaResult::Ok);

    const int right = left + c.rectW, bottom = top + c.rectH;
    const Bytes out = Read(dst.get(), nv12 ? Y : BGRA);
    const int px = nv12 ? 1 : 4;
    for (int row = 0; row < H; ++row)
        for (int x = 0; x < W; ++x) {
            if (x >= left && x < right && row >= top && row < bottom) continue;
            for (int b = 0; b < px; ++b) ASSERT_EQ(out[(row * W + x) * px + b], guard) << x << "," << row;
        }
    if (!nv12) return;
    const Bytes uv = Read(dst.get(), UV);
    // For the frame width 861 a chroma row has 860 bytes, one less than a luma row.
    const int uvRow = 2 * (W / 2);
    for (int row = 0; row < H / 2; ++row)
        for (int pair = 0; pair < W / 2; ++pair) {
            // A pair is left out of the check as soon as one of its two columns is inside. With
            // left at 3, pair 1 covers columns 2 and 3 and may be written or not; pair 0 must
            // still hold the guard. Rows follow the same rule.
            const bool touchesX = 2 * pair + 1 >= left && 2 * pair < right;
            const bool touchesY = 2 * row + 1 >= top && 2 * row < bottom;
            if (touchesX && touchesY) continue;
            ASSERT_EQ(uv[row * uvRow + 2 * pair], guard) << pair << "," << row;
            ASSERT_EQ(uv[row * uvRow + 2 * pair + 1], guard) << pair << "," << row;
        }
}

// The cases shrink to the odd width 853 and enlarge to 1920x1080, with both output formats in each
// direction.
INSTANTIATE_TEST_SUITE_P(OddSizes, BltGuardTest,
                         ::testing::Values(GuardCase{1366, 768, 853, 480, NV12, 0},
                                           GuardCase{1366, 768, 853, 480, NV12, 1},
                                           GuardCase{1366, 768, 853, 480, OxaFrameFormat::BGRA, 0},
                                           GuardCase{1366, 768, 853, 480, OxaFrameFormat::BGRA, 2},
                                           GuardCase{720, 480, 1920, 1080, NV12, 2},
                                           GuardCase{720, 480, 1920, 1080, OxaFrameFormat::BGRA, 1}));

}  // namespace
