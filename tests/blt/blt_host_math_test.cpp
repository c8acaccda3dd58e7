// Host-side math of the output stage: tables, cutoffs, matrices, rotation map
// and the extra-blit storage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "features/blt/blt_param_storage.h"
#include "features/blt/blt_rotate.h"
#include "features/blt/color_conversion.h"
#include "features/blt/linear_column_tables.h"
#include "features/blt/scale_pass_tables.h"
#include "features/blt/scale_tables.h"
#include "oxa/frame_impl.h"
#include "support/trace_capture.h"

using namespace oxa;

namespace {

// The table holds phases 0 to 128 for the horizontal pass, then the same 129 rows for the vertical
// one. Row p starts at 4 * p, so phase 64, half a pixel, is at 256 and its vertical copy at 4 *
// (129 + 64) = 772.
TEST(BltScaleTables, BicubicRowsHaveTheirWeights) {
    float table[BltBicubicTableSize];
    BuildBicubicTable(table);
    const float row0[4] = {0, 1, 0, 0};
    const float row64[4] = {-0.1125f, 0.6125f, 0.6125f, -0.1125f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(table[i], row0[i], 1e-7);
        EXPECT_NEAR(table[4 * 64 + i], row64[i], 1e-6);
        EXPECT_EQ(table[4 * 128 + i], row0[i]);
        EXPECT_EQ(table[4 * (129 + 64) + i], table[4 * 64 + i]) << "vertical copy";
    }
    for (int p = 0; p < 258; ++p)
        EXPECT_NEAR(table[4 * p] + table[4 * p + 1] + table[4 * p + 2] + table[4 * p + 3], 1.0f, 1e-6) << p;
}

TEST(BltScaleTables, LumaRunTakesThePairsOfUnclampedWindows) {
    // runFirst is a destination column, run counts pairs of columns and left is the source texel
    // where the run's first window starts. At 1080p to 720p a column advances 1.5 texels: column 2
    // sits at 3, its window starts one texel earlier at 2, and 638 pairs cover columns 2 to 1277.
    struct Case {
        BltRect src, dst;
        int srcWidth, runFirst, run, left;
    };
    // 1080p to 720p: column 0's window is clamped at the left edge, column 1's does not follow on,
    // the last pair's last tap is clamped at the right edge. No pairs at 2:1.
    const Case cases[] = {{{0, 0, 1920, 1080}, {0, 0, 1280, 720}, 1920, 2, 638, 2},
                          {{4, 0, 304, 30}, {3, 1, 203, 21}, 310, 0, 100, 3},
                          {{0.5f, 0, 300.5f, 30}, {0, 0, 200, 20}, 310, 1, 99, 1},
                          {{0, 0, 1920, 1080}, {0, 0, 960, 540}, 1920, 0, 0, 0}};
    for (const Case& c : cases) {
        const BltPassTable t = BuildLumaPassTable(c.src, c.dst, c.srcWidth, 128);
        EXPECT_EQ(t.run, c.run) << c.srcWidth;
        if (c.run == 0) continue;
        EXPECT_EQ(t.runFirst, c.runFirst) << c.srcWidth;
        EXPECT_EQ(t.lumaLeft, c.left) << c.srcWidth;
    }
}

TEST(BltScaleTables, LanczosCutoffFollowsTheRatio) {
    EXPECT_EQ(LanczosCutoff(1.0f), 1.0f);
    EXPECT_EQ(LanczosCutoff(3.5f), 1.0f);
    EXPECT_NEAR(LanczosCutoff(0.5f), 0.3720f, 1e-4);
    // Level about -3.01 between columns -2 and -4, rows 7 and 8.
    const float r = 0.9f, level = (r - 0.8f) * 30.103f - 6.0206f;
    // Table rows are an eighth apart and 0.875 is row 7, so 0.9 lies 0.2 of the way to row 8:
    // about 0.9139 in column -2 and 0.8382 in column -4. The level, about -3.01, is 0.505 of the
    // way between those columns, which gives about 0.8757.
    const float at2 = 0.913236f + (0.916528f - 0.913236f) * (r - 0.875f) * 8;
    const float at4 = 0.836873f + (0.84358f - 0.836873f) * (r - 0.875f) * 8;
    EXPECT_NEAR(LanczosCutoff(r), at2 + (at4 - at2) * (level + 2) / -2, 1e-5);
    // Beyond 8x rows 1 and 2 extrapolate; both hold 0.01 in columns -4 and -6.021.
    for (float upscale : {10.0f, 1040.0f / 64.0f, 17.0f, 1000.0f})
        EXPECT_NEAR(LanczosCutoff(1.0f / upscale), 0.01f, 1e-6) << upscale;
}

// Both directions shrink by two, so the vertical rows must repeat the horizontal ones exactly. The
// sums stop at phase 127, the highest that a fraction below 1 reaches when it is multiplied by 128
// and truncated.
TEST(BltScaleTables, LanczosDownscaleUsesEqualDirections) {
    float table[BltLanczosTableSize];
    BuildLanczosTable({0, 0, 1920, 1080}, {0, 0, 960, 540}, table);
    for (int i = 0; i < 4 * 129; ++i) EXPECT_EQ(table[i], table[4 * 129 + i]) << i;
    for (int p = 0; p < 128; ++p)
        EXPECT_NEAR(table[4 * p] + table[4 * p + 1] + table[4 * p + 2] + table[4 * p + 3], 1.0f, 1e-6) << p;
    EXPECT_NEAR(table[1], 1.0f, 1e-6);
}

TEST(BltColorMatrices, ForwardMatrixOfBt601FullRange) {
    float table[BltMatrixFloats], m[BltMatrixFloats];
    const oxa_int32 range = 2;
    FillConversionTable(0, 1, 0, 1, &range, table);
    BltForwardMatrix(table, m);
    EXPECT_EQ(m[0], 1.1643835f);
    EXPECT_EQ(m[2], 1.5960271f);
    // The fourth value of a row is its constant: the offsets 16 and 128 times their factors,
    // divided by 255 for normalised input, about -0.8742. For black the Y and V terms add up to
    // 0.0731 + 0.8011, which this constant cancels.
    EXPECT_FLOAT_EQ(m[3], (1.1643835f * -16.0f + 1.5960271f * -128.0f) / 255.0f);
    // Y 16, U = V = 128 (normalised) gives black.
    const float v[4] = {16 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2] + m[4 * r + 3], 0, 1e-3);
}

// The rows of three factors start at index 3, so the chroma factors are at 4 and 5, 7 and 8, 10
// and 11. A hue angle mixes the two chroma channels, but a saturation of 0 must still leave all
// six at zero.
TEST(BltColorMatrices, HueAndZeroSaturationRemoveChroma) {
    float table[BltMatrixFloats];
    const oxa_int32 range = 4;
    FillConversionTable(0, 1, 30, 0, &range, table);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table[3 + 3 * r + 1], 0.0f);
        EXPECT_EQ(table[3 + 3 * r + 2], 0.0f);
    }
}

// Going to RGB and back must return the input. As the output rows are in the order V, U, Y, the
// ones stand on the opposite diagonal: row 0 takes the third input and row 2 the first. The
// tolerance is about one 8-bit step, 1 / 255.
TEST(BltColorMatrices, ComposedNeutralMatrixIsNearlyTheIdentity) {
    for (oxa_int32 range = 2; range <= 5; ++range) {
        float table[BltMatrixFloats], forward[BltMatrixFloats], inverse[BltMatrixFloats], c[BltMatrixFloats];
        FillConversionTable(0, 1, 0, 1, &range, table);
        BltForwardMatrix(table, forward);
        ASSERT_TRUE(BltInverseMatrix(range, inverse));
        BltComposedMatrix(inverse, forward, c);
        // Rows V, U, Y of a YUV-to-YUV map.
        const float identity[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(c[i], identity[i], 4e-3) << range << " " << i;
    }
}

// The two functions treat an unknown range differently. FillConversionTable traces it and fills in
// the table of range 2, while BltInverseMatrix traces it and returns false, so a caller has to
// check the result.
TEST(BltColorMatrices, UnknownRangesAreTraced) {
    testing_support::TraceCapture traces;
    float table[BltMatrixFloats], expected[BltMatrixFloats], inverse[BltMatrixFloats];
    const oxa_int32 bad = 9, bt601 = 2;
    FillConversionTable(0, 1, 0, 1, &bad, table);
    FillConversionTable(0, 1, 0, 1, &bt601, expected);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(table[i], expected[i]);
    EXPECT_TRUE(traces.Has(L"\"FillConversionTable Invalid dynamic range 9.\""));
    EXPECT_FALSE(BltInverseMatrix(1, inverse));
    EXPECT_TRUE(traces.Has(L"\"Invalid dynamic range 1.\""));
}

// The map takes destination pixel numbers to source pixel numbers, mirroring about centres: at 180
// degrees the centre 0.5 of column 0 goes to 8 - 0.5 = 7.5, which is column 7, not 8. At 90
// degrees destination (x, y) reads source (y, 3 - x), so (3, 7) reads (7, 0).
TEST(BltRotation, EachAngleMapsTheCornersAndMirrorsPixelCentres) {
    // Pixel rectangles, one destination pixel = 1: source 8x4 into destination 8x4 (or 4x8 rotated).
    const BltRect s = {0, 0, 8, 4};
    struct Case {
        oxa_uint32 angle;
        BltRect d;
        float x, y;    // destination pixel
        float sx, sy;  // source position it reads
    };
    const Case cases[] = {
        {0, {0, 0, 8, 4}, 0, 0, 0, 0},   {0, {0, 0, 8, 4}, 7, 3, 7, 3},   {180, {0, 0, 8, 4}, 0, 0, 7, 3},
        {180, {0, 0, 8, 4}, 7, 3, 0, 0}, {90, {0, 0, 4, 8}, 0, 0, 0, 3},  {90, {0, 0, 4, 8}, 3, 7, 7, 0},
        {270, {0, 0, 4, 8}, 0, 0, 7, 0}, {270, {0, 0, 4, 8}, 3, 7, 0, 3},
    };
    for (const Case& c : cases) {
        const BltAffineMap m = Rotate(c.angle, s, c.d, 1, 1);
        EXPECT_FLOAT_EQ(m.m0 + m.rs00 * c.x + m.rs01 * c.y, c.sx) << c.angle;
        EXPECT_FLOAT_EQ(m.m1 + m.rs10 * c.x + m.rs11 * c.y, c.sy) << c.angle;
    }
    testing_support::TraceCapture traces;
    const BltAffineMap m = Rotate(45, s, s, 1, 1);
    EXPECT_EQ(m.rs00, 1.0f);
    EXPECT_TRUE(traces.Has(L"\"Rotate() - unexpected angle value. Using default value 0.\""));
}

// At 0 and 180 degrees the source's width runs along the destination's width, and half of 200 /
// 100 is 1; at 90 and 270 it runs along the height, and half of 300 / 100 is 1.5. An unknown angle
// counts as 0.
TEST(BltRotation, ChromaOffsetPerAngle) {
    const BltRect src = {0, 0, 100, 50}, dst = {0, 0, 200, 300};
    const struct {
        oxa_uint32 angle;
        float x, y;
    } cases[] = {{0, 1, 0}, {90, 0, 1.5f}, {180, -1, 0}, {270, 0, -1.5f}, {7, 1, 0}};
    for (const auto& c : cases) {
        float muv[2];
        AdjustDeltaUVValues(c.angle, src, dst, muv);
        EXPECT_EQ(muv[0], c.x) << c.angle;
        EXPECT_EQ(muv[1], c.y) << c.angle;
    }
}

TEST(BltPlainCopy, OnlyUnscaledCopiesOfWholeTexelsAreRectangles) {
    struct Case {
        const char* what;
        int srcW, srcH, dstW, dstH;
        BltRect src, dst;
        bool plain;
        int left, top;
    };
    const Case cases[] = {
        {"1080p 1:1", 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, 0, 0},
        {"moved", 70, 38, 90, 50, {5, 4, 65, 34}, {12, 8, 72, 38}, true, 5, 4},
        {"2160 rows", 3840, 2160, 3840, 2160, {0, 0, 3840, 2160}, {0, 0, 3840, 2160}, true, 0, 0},
        {"scaled", 64, 8, 32, 8, {0, 0, 64, 8}, {0, 0, 32, 8}, false, 0, 0},
        {"half a texel right", 70, 38, 70, 38, {0.5f, 0, 60.5f, 38}, {0, 0, 60, 38}, false, 0, 0},
        {"taller than 4096 rows", 64, 4100, 64, 4100, {0, 0, 64, 4100}, {0, 0, 64, 4100}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const float W = static_cast<float>(c.srcW), H = static_cast<float>(c.srcH);
        const float dW = static_cast<float>(c.dstW), dH = static_cast<float>(c.dstH);
        // The source edges move by half a texel so that unscaled pixels fall on texel centres: the
        // left edge 5 of the moved case becomes 5.5 / 70. An edge at 0.5 becomes 1 / 70, the
        // border between texels 0 and 1, so no single texel can be copied.
        const BltRect sN = {(c.src.left + 0.5f) / W, (c.src.top + 0.5f) / H, (c.src.right + 0.5f) / W,
                            (c.src.bottom + 0.5f) / H};
        const BltRect dN = {c.dst.left / dW, c.dst.top / dH, c.dst.right / dW, c.dst.bottom / dH};
        const BltAffineMap m = Rotate(0, sN, dN, 1.0f / dW, 1.0f / dH);
        const int left = static_cast<int>(c.dst.left), count = static_cast<int>(c.dst.right) - left;
        const BltPassTable columns = BuildCopyColumnTable(m, left & ~3, left, count, 4, c.dstW, c.srcW);
        ASSERT_FALSE(columns.words.empty()) << c.what;
        int srcLeft = -1, srcTop = -1;
        const int top = static_cast<int>(c.dst.top), rows = static_cast<int>(c.dst.bottom) - top;
        EXPECT_EQ(BltPlainCopyOrigin(columns, count, 8, m, top, rows, c.dstH, c.srcH, &srcLeft, &srcTop), c.plain)
            << c.what;
        if (c.plain) {
            EXPECT_EQ(std::make_pair(srcLeft, srcTop), std::make_pair(c.left, c.top)) << c.what;
        }
    }
}

// A run is a stretch of columns whose texel pairs follow from the column number. Luma column x
// starts at lumaLeft + x or one texel before. Chroma advances half as fast, so twice its first
// texel must be chromaLeft + x or up to two less. With chromaLeft 2, first texels 1, 1, 2, 2
// double to 2, 2, 4, 4 against 2, 3, 4, 5, which is back by 0, 1, 0, 1; a 1 in the last column
// would be three back and end the run.
TEST(BltConversionRun, ColumnsWhosePairsFollowOnOrStartOneBack) {
    using Words = std::vector<oxa_int32>;
    struct Case {
        const char* what;
        // A column loads from texel q and shifts out its two taps, 8 bits apart for luma and 16
        // for chroma. Equal shifts mean that both taps read the same texel, as clamping at an edge
        // produces.
        Words q, s0, s1;     // luma
        Words cq, cs0, cs1;  // chroma
        int lumaWidth, chromaWidth;
        // Both left values refer to column 0 even if the run starts later: in the case that starts
        // at column 1, lumaLeft is 0 and column 1 loads texel 1.
        int first, run, lumaLeft, chromaLeft;
    };
    const Words z4 = {0, 0, 0, 0}, l8 = {8, 8, 8, 8}, c16 = {16, 16, 16, 16}, chroma = {1, 1, 2, 2};
    const Case cases[] = {
        {"following on", {3, 4, 5, 6}, z4, l8, chroma, z4, c16, 20, 20, 0, 4, 3, 2},
        {"luma one back in the middle", {3, 3, 5, 5}, z4, l8, chroma, z4, c16, 20, 20, 0, 4, 3, 2},
        {"luma first one back", {2, 4, 5, 6}, z4, l8, chroma, z4, c16, 20, 20, 0, 4, 3, 2},
        {"a luma jump ends it", {3, 4, 7, 8}, z4, l8, chroma, z4, c16, 20, 20, 0, 2, 3, 2},
        {"a clamped luma pair ends it", {0, 1, 2, 2}, {0, 0, 0, 8}, l8, chroma, z4, c16, 20, 20, 0, 3, 0, 2},
        {"no luma texel past the row", {0, 1, 2, 3}, z4, l8, chroma, z4, c16, 4, 20, 0, 3, 0, 2},
        {"chroma first one back", {3, 4, 5, 6}, z4, l8, {0, 1, 1, 2}, z4, c16, 20, 20, 0, 4, 3, 1},
        {"chroma two back", {3, 4, 5, 6}, z4, l8, {1, 1, 1, 2}, z4, c16, 20, 20, 0, 4, 3, 2},
        {"chroma three back ends it", {3, 4, 5, 6}, z4, l8, {1, 1, 1, 1}, z4, c16, 20, 20, 0, 3, 3, 2},
        {"a chroma jump ends it", {3, 4, 5, 6}, z4, l8, {1, 1, 3, 3}, z4, c16, 20, 20, 0, 2, 3, 2},
        {"a clamped chroma pair ends it", {3, 4, 5, 6}, z4, l8, chroma, {0, 0, 0, 16}, c16, 20, 20, 0, 3, 3, 2},
        {"the last chroma texel ending the row", {3, 4, 5, 6}, z4, l8, chroma, z4, c16, 20, 4, 0, 4, 3, 2},
        {"a luma pair clamped at the right edge", {16, 17, 18, 18}, {0, 0, 0, 8}, l8, chroma, z4, c16, 20, 20, 0, 4,
         16, 2},
        {"a first column clamped at the left", {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, {8, 8, 8, 8, 8}, {0, 0, 0, 1, 1},
         {0, 0, 0, 0, 0}, {0, 16, 16, 16, 16}, 20, 20, 0, 5, 0, -1},
        {"after a first column that does not follow on", {5, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, {8, 8, 8, 8, 8},
         {0, 0, 1, 1, 2}, {0, 0, 0, 0, 0}, {16, 16, 16, 16, 16}, 20, 20, 1, 4, 0, 0},
        {"none", {3, 4, 5, 6}, z4, l8, chroma, z4, z4, 20, 20, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        BltPassTable t;
        const Words a(c.q.size(), 0);
        for (const Words* block : {&c.q, &c.s0, &c.s1, &a, &c.cq, &c.cs0, &c.cs1, &a})
            t.words.insert(t.words.end(), block->begin(), block->end());
        BltConversionRun(static_cast<int>(c.q.size()), c.lumaWidth, c.chromaWidth, &t);
        EXPECT_EQ(t.run, c.run) << c.what;
        if (c.run == 0) continue;
        EXPECT_EQ(t.runFirst, c.first) << c.what;
        EXPECT_EQ(t.lumaLeft, c.lumaLeft) << c.what;
        EXPECT_EQ(t.chromaLeft, c.chromaLeft) << c.what;
    }
}

// At 3:2 a quad of four columns covers six chroma texels: its pairs start at 6, 7, 9 and 10, and
// those of the next quad at 12, 13, 15 and 16. The first and third pairs may start one texel
// earlier, as 5 and 8 do in the second case.
TEST(BltChromaQuadRun, QuadsWhosePairsAdvanceSixTexels) {
    using Words = std::vector<oxa_int32>;
    struct Case {
        const char* what;
        Words q, s0;  // second shifts 16
        int first, run, left;
    };
    const Words z12(12, 0);
    const Case cases[] = {
        // Column 0's quad would read texel -1.
        {"3:2 from texel 0", {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16}, z12, 4, 2, 6},
        {"first and third pairs one back", {0, 1, 3, 4, 5, 7, 8, 10, 11, 13, 15, 16}, z12, 4, 2, 6},
        {"a pair two back ends it", {0, 1, 3, 4, 6, 7, 9, 10, 10, 13, 15, 16}, z12, 4, 1, 6},
        {"a jump ends it", {0, 1, 3, 4, 6, 7, 9, 10, 13, 14, 16, 17}, z12, 4, 1, 6},
        {"a clamped pair ends it", {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16}, {0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0}, 8,
         1, 12},
        {"from column 1", {5, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}, Words(13, 0), 1, 3, 2},
        {"none at 1:1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, z12, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const int count = static_cast<int>(c.q.size());
        Words s1(c.q.size(), 16), a(c.q.size());
        for (int x = 0; x < count; ++x) a[x] = 100 + x;
        BltPassTable t;
        const Words* blocks[] = {&c.q, &c.s0, &s1, &a};
        for (const Words* block : blocks) t.words.insert(t.words.end(), block->begin(), block->end());
        BltChromaQuadRun(count, &t);
        EXPECT_EQ(t.run, c.run) << c.what;
        if (c.run == 0) continue;
        EXPECT_EQ(t.runFirst, c.first) << c.what;
        EXPECT_EQ(t.chromaLeft, c.left) << c.what;
        // The run's first texels and weights by quads.
        for (int n = 0; n < c.run; ++n)
            for (int k = 0; k < 4; ++k) {
                // The run is reordered in place, from quad after quad to all first columns, then
                // all second ones and so on. With first 4 and run 2, texels 6, 7, 9, 10, 12, 13,
                // 15, 16 become 6, 12, 7, 13, 9, 15, 10, 16. The weights in the fourth block move
                // the same way.
                const int from = c.first + 4 * n + k, to = c.first + k * c.run + n;
                EXPECT_EQ(t.words[to], c.q[from]) << c.what;
                EXPECT_EQ(t.words[3 * count + to], a[from]) << c.what;
            }
    }
}

TEST(BltConversionRun, MarksTheColumnsWhosePairsStartBack) {
    using Words = std::vector<oxa_int32>;
    const Words z4 = {0, 0, 0, 0}, l8 = {8, 8, 8, 8}, c16 = {16, 16, 16, 16};
    BltPassTable t;
    for (const Words& block : {Words{3, 3, 5, 5}, z4, l8, z4, Words{1, 1, 1, 2}, z4, c16, z4})
        t.words.insert(t.words.end(), block.begin(), block.end());
    BltConversionRun(4, 20, 20, &t);
    ASSERT_EQ(t.run, 4);
    EXPECT_EQ(t.chromaLeft, 2);
    // BltConversionRun appends three masks after the eight blocks, with -1 in the marked columns:
    // luma one back, chroma one back, chroma two back. Luma 3, 3, 5, 5 against 3, 4, 5, 6 marks
    // columns 1 and 3. Doubled chroma 2, 2, 2, 4 against 2, 3, 4, 5 is back by 0, 1, 2, 1, so
    // columns 1 and 3 are in the second mask and column 2 in the third.
    const Words masks(t.words.begin() + 8 * 4, t.words.end());
    EXPECT_EQ(masks, (Words{0, -1, 0, -1, 0, -1, 0, -1, 0, 0, -1, 0}));
}

TEST(BltParamStorageTest, HoldsAtMost255EntriesAndCopiesThemOut) {
    BltParamStorage* raw = nullptr;
    ASSERT_EQ(BltParamStorage::Create(&raw), OxaResult::Ok);
    OxaInterfacePtr<BltParamStorage> storage;
    *&storage = raw;
    OxaFrameImpl frame(OxaFrameFormat::NV12, OxaFrameType::Progressive, 16, 16);
    const BltRect src = {1, 2, 3, 4}, dst = {5, 6, 7, 8};
    const BltColorAdjust colour = {1, 2, 3, 4, 5, 3};
    // Add has to copy the values behind its pointers: angle and scale point to loop variables that
    // are gone when entry 254 is read back as 254 and 254 % 3 = 2.
    for (oxa_uint32 i = 0; i < 255; ++i) {
        const oxa_int32 scale = static_cast<oxa_int32>(i % 3);
        ASSERT_EQ(storage->Add(&frame, &src, &dst, &i, &scale, &colour), OxaResult::Ok);
    }
    const oxa_uint32 angle = 0;
    const oxa_int32 scale = 0;
    // A full storage refuses the entry and keeps its count, so index 255 stays one past the end
    // and Get fails there.
    EXPECT_EQ(storage->Add(&frame, &src, &dst, &angle, &scale, &colour), OxaResult::Fail);
    EXPECT_EQ(storage->GetCount(), 255u);

    OxaFrame* got = nullptr;
    BltRect s{}, d{};
    oxa_uint32 a = 0;
    oxa_int32 sc = 0;
    BltColorAdjust c{};
    EXPECT_EQ(storage->Get(255, &got, &s, &d, &a, &sc, &c), OxaResult::Fail);
    ASSERT_EQ(storage->Get(254, &got, &s, &d, &a, &sc, &c), OxaResult::Ok);
    EXPECT_EQ(got->GetWidth(), 16);
    EXPECT_EQ(d.right, 7.0f);
    EXPECT_EQ(a, 254u);
    EXPECT_EQ(sc, 254 % 3);
    EXPECT_EQ(c.range, 3);
}

}  // namespace
