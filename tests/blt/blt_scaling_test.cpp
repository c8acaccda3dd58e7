// The table scalers' luma against a model that filters each destination pixel's 4x4 source
// neighbourhood directly, at rectangles whose taps reach past every edge of the source plane.
#include <algorithm>
#include <cmath>

#include "blt_fixture.h"
#include "features/blt/scale_tables.h"
#include "support/plane_bytes.h"

using namespace oxa;
using namespace blt_testing;

namespace {

constexpr int kPhases = 128;

// Destination pixel (dx, dy) of src scaled onto a rectangle of dW x dH pixels: the columns'
// vertical sums weighed horizontally, + 0.5, clamped to the four nearest pixels, in the one-pass
// form's single-precision order.
std::uint8_t ModelPixel(const Bytes& plane, int width, int height, const BltRect& src, int dW, int dH,
                        const float* table, int dx, int dy) {
    const float fx = static_cast<float>(static_cast<int>(src.right - src.left)) / static_cast<float>(dW);
    const float fy = static_cast<float>(static_cast<int>(src.bottom - src.top)) / static_cast<float>(dH);
    const float y = static_cast<float>(dy) * fy + src.top + 0.000061f;
    const float x = static_cast<float>(dx) * fx + src.left + 0.000061f;
    const int y0 = static_cast<int>(std::floor(y)), x0 = static_cast<int>(std::floor(x));
    const float* wv = table + 4 * (kPhases + 1 + static_cast<int>(kPhases * (y - std::floor(y))));
    const float* wh = table + 4 * static_cast<int>(kPhases * (x - std::floor(x)));
    auto at = [&](int c, int r) {
        return static_cast<float>(plane[std::clamp(r, 0, height - 1) * width + std::clamp(c, 0, width - 1)]);
    };
    float cols[4];
    for (int i = 0; i < 4; ++i) {
        const int c = x0 - 1 + i;
        cols[i] = wv[0] * at(c, y0 - 1) + wv[1] * at(c, y0) + wv[2] * at(c, y0 + 1) + wv[3] * at(c, y0 + 2);
    }
    const float v = wh[0] * cols[0] + wh[1] * cols[1] + wh[2] * cols[2] + wh[3] * cols[3] + 0.5f;
    const float lo = std::min({at(x0, y0), at(x0, y0 + 1), at(x0 + 1, y0), at(x0 + 1, y0 + 1)});
    const float hi = std::max({at(x0, y0), at(x0, y0 + 1), at(x0 + 1, y0), at(x0 + 1, y0 + 1)});
    return static_cast<std::uint8_t>(std::min(std::max(v, lo), hi));
}

struct ScaleCase {
    int srcW, srcH;
    BltRect src;  // may reach past the plane
    int dstW, dstH;
    BltRect dst;  // inside the plane
    oxa_int32 scale;
};

class BltScalingTest : public BltTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(BltScalingTest, LumaMatchesTheDirectFilterUpToThePlaneEdges) {
    const ScaleCase c = GetParam();
    auto src = NewFrame(OxaFrameFormat::NV12, c.srcW, c.srcH), dst = NewFrame(OxaFrameFormat::NV12, c.dstW, c.dstH);
    const Bytes y = testing_support::PatternFor(src->GetPlane(OxaPlaneId::PlaneY), 31);
    Write(src.get(), OxaPlaneId::PlaneY, y);
    Fill(src.get(), OxaPlaneId::PlaneUV, 128);
    const Bytes old = testing_support::PatternFor(dst->GetPlane(OxaPlaneId::PlaneY), 32);
    Write(dst.get(), OxaPlaneId::PlaneY, old);
    const oxa_uint32 angle = 0;
    const BltColorAdjust neutral = {0, 1, 0, 1, 1, 0};
    oxa_int32 scale = c.scale;
    ASSERT_EQ(filter->ExecuteBlt(src.get(), dst.get(), c.src, c.dst, &angle, &scale, &neutral), OxaResult::Ok);
    ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);

    float table[BltLanczosTableSize];
    if (c.scale == BltScaleBicubic)
        BuildBicubicTable(table);
    else
        BuildLanczosTable(c.src, c.dst, table);
    const int left = static_cast<int>(c.dst.left), top = static_cast<int>(c.dst.top);
    const int dW = static_cast<int>(c.dst.right - c.dst.left), dH = static_cast<int>(c.dst.bottom - c.dst.top);
    const Bytes out = Read(dst.get(), OxaPlaneId::PlaneY);
    for (int row = 0; row < c.dstH; ++row)
        for (int x = 0; x < c.dstW; ++x) {
            const bool inside = x >= left && x < left + dW && row >= top && row < top + dH;
            const std::uint8_t expected =
                inside ? ModelPixel(y, c.srcW, c.srcH, c.src, dW, dH, table, x - left, row - top)
                       : old[row * c.dstW + x];
            ASSERT_EQ(out[row * c.dstW + x], expected) << x << "," << row;
        }
}

INSTANTIATE_TEST_SUITE_P(
    EdgeTaps, BltScalingTest,
    ::testing::Values(
        // Up, the source rectangle starting left of and above the plane at fractional edges.
        ScaleCase{37, 21, {-3.5f, -2.0f, 30.0f, 19.0f}, 80, 56, {5, 3, 69, 48}, BltScaleBicubic},
        // Down, reaching past the right and bottom edges.
        ScaleCase{64, 36, {10.0f, 4.0f, 70.0f, 40.0f}, 24, 16, {1, 2, 18, 11}, BltScaleLanczos},
        // One source column stretched over many.
        ScaleCase{16, 16, {15.0f, 0.0f, 16.0f, 16.0f}, 40, 20, {0, 0, 37, 20}, BltScaleBicubic},
        // Far outside the plane: every tap is an edge pixel.
        ScaleCase{20, 18, {-400.0f, 300.0f, -380.0f, 310.0f}, 32, 16, {2, 1, 30, 15}, BltScaleLanczos},
        // Planes narrower than a tap's four columns: the loads reach past the row into its padding.
        ScaleCase{3, 5, {0.0f, 0.0f, 3.0f, 5.0f}, 16, 12, {0, 0, 16, 12}, BltScaleBicubic},
        ScaleCase{2, 4, {0.0f, 0.0f, 2.0f, 4.0f}, 8, 8, {1, 0, 7, 8}, BltScaleLanczos},
        // Three source columns to two: pairs of windows that follow on, the clamped edge columns
        // before and after them.
        ScaleCase{300, 30, {0.0f, 0.0f, 300.0f, 30.0f}, 200, 20, {0, 0, 200, 20}, BltScaleLanczos},
        ScaleCase{310, 40, {4.0f, 0.0f, 304.0f, 30.0f}, 211, 24, {3, 1, 203, 21}, BltScaleBicubic},
        // The same from column 1 on.
        ScaleCase{310, 40, {0.5f, 0.0f, 300.5f, 30.0f}, 200, 20, {0, 0, 200, 20}, BltScaleBicubic},
        // Rows over several work items' spans, from column 0 and from column 1 on: pairs across
        // the spans.
        ScaleCase{900, 30, {0.0f, 0.0f, 900.0f, 30.0f}, 600, 20, {0, 0, 600, 20}, BltScaleLanczos},
        ScaleCase{910, 40, {0.5f, 0.0f, 900.5f, 30.0f}, 600, 20, {0, 0, 600, 20}, BltScaleBicubic}));

}  // namespace
