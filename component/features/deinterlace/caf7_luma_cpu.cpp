// CAF7LumaProcessingCPU: the maths of its kernel per byte on locked host
// memory, in the kernel's order of operations.
#include <cmath>

#include "features/deinterlace/caf7_luma_units.h"
#include "oxa/cpu/soft_float_reciprocal.h"

namespace oxa {

namespace {

// Column c of a row of width bytes as the kernel reads it: three bytes left of
// the row take the bytes four columns to their right, three beyond it those
// four columns to their left (the kernel clamps whole 4-byte texels), and a
// row narrower than a texel clamps what is left to its ends.
oxa_int32 EdgeColumn(oxa_int32 c, oxa_int32 width) {
    const oxa_int32 shifted = c < 0 ? c + 4 : (c >= width ? c - 4 : c);
    return shifted < 0 ? 0 : (shifted >= width ? width - 1 : shifted);
}

float Flag(bool condition) { return condition ? 1.0f : 0.0f; }

struct Tensor {
    float gxx = 0.0f, gyy = 0.0f, gxy = 0.0f;
    // The 2 x 2 block with first pair (p, q) and second pair (r, s).
    void Add(float p, float q, float r, float s) {
        const float t0 = p - s;
        const float t1 = q - r;
        const float ix = t0 + t1;
        const float iy = t0 - t1;
        gxx = gxx + ix * ix;
        gyy = gyy + iy * iy;
        gxy = gxy + ix * iy;
    }
};

MotionAdaptiveValues LumaMaths(const MotionAdaptiveSite& s) {
    static const float half = SoftFloatReciprocal(0x40000000u);  // 1 / 2
    const oxa_int32 width = s.curr.GetWidth();
    // Xk: row X at column x + k - 5.
    const auto at = [&](oxa_int32 row, oxa_int32 k) { return s.Curr(EdgeColumn(s.x + k - 5, width), row); };
    const float a2 = at(s.rowA, 2), a3 = at(s.rowA, 3), a4 = at(s.rowA, 4), a5 = at(s.rowA, 5);
    const float a6 = at(s.rowA, 6), a7 = at(s.rowA, 7), a8 = at(s.rowA, 8);
    const float b2 = at(s.rowB, 2), b3 = at(s.rowB, 3), b4 = at(s.rowB, 4), b5 = at(s.rowB, 5);
    const float b6 = at(s.rowB, 6), b7 = at(s.rowB, 7), b8 = at(s.rowB, 8);
    const float c4 = at(s.rowC, 4), c5 = at(s.rowC, 5), c6 = at(s.rowC, 6);
    const float d4 = at(s.rowD, 4), d5 = at(s.rowD, 5), d6 = at(s.rowD, 6);

    const float diff = std::fabs(s.next - s.prev);
    const float gain = 1.0f + 0.5f * Flag(diff >= 0.0392157f);
    const float motion = std::fmin(std::fmax(diff * gain + std::fmax(0.0f, s.m2 - 0.156863f), 0.0f), 1.0f);

    Tensor g;
    g.Add(a3, a4, b3, b4);
    g.Add(a4, a5, b4, b5);
    g.Add(a5, a6, b5, b6);
    g.Add(a6, a7, b6, b7);
    g.Add(c4, c5, a4, a5);
    g.Add(c5, c6, a5, a6);
    g.Add(b4, b5, d4, d5);
    g.Add(b5, b6, d5, d6);

    const float dd2 = a2 - b8, dd3 = a3 - b7, dd4 = a4 - b6, dd6 = a6 - b4, dd7 = a7 - b3, dd8 = a8 - b2;
    const float ad2 = std::fabs(dd2), ad3 = std::fabs(dd3), ad4 = std::fabs(dd4);
    const float ad6 = std::fabs(dd6), ad7 = std::fabs(dd7), ad8 = std::fabs(dd8);
    const float p28 = a2 + b8, p37 = a3 + b7, p46 = a4 + b6, p64 = a6 + b4, p73 = a7 + b3, p82 = a8 + b2;
    const float p55 = a5 + b5;

    const float sum = g.gxx + g.gyy;
    const float q = g.gxx - g.gyy;
    const float s2 = sum * sum;
    const float s6 = 6.0f * (g.gxx * g.gyy - g.gxy * g.gxy);
    const float g5 = 5.0f * g.gxy;
    const float aniso = Flag(s2 >= 4.0f * s6);
    const float aniso2 = Flag(s2 >= s6);
    const float aniso0 = Flag(s2 >= 16.0f * s6);

    const float qa0 = Flag(ad4 >= ad3) * Flag(std::fabs(dd2 - 2.0f * dd3 + dd4) <= 0.25f);
    const float qb0 = Flag(ad6 >= ad7) * Flag(std::fabs(dd6 - 2.0f * dd7 + dd8) <= 0.25f);
    // No gradient at all supports no direction: the vertical average.
    const float w0 = Flag(sum > 0.0f) * Flag(q >= 0.0f) * Flag(g.gxy <= 0.0f);
    const float w1 = Flag(sum > 0.0f) * Flag(q >= 0.0f) * Flag(g.gxy > 0.0f);

    const float q1 = w0 * Flag(g5 >= -q) * aniso * qa0;
    const float q2 = w0 * aniso2 * (1.0f - q1);
    const float q5 = w1 * Flag(q >= g5) * aniso * qb0;
    const float q4 = w1 * aniso2 * (1.0f - q5);
    const float q1low = q1 * aniso0 * Flag(ad3 >= ad2) * Flag(std::fabs(dd2 - dd3) >= std::fabs(p28 - p37));
    const float q5low = q5 * aniso0 * Flag(ad7 >= ad8) * Flag(std::fabs(dd8 - dd7) >= std::fabs(p82 - p73));

    const float spatial = (p28 * q1low + p37 * (q1 - q1low) + p46 * q2 + p64 * q4 + p82 * q5low +
                           p73 * (q5 - q5low) + p55 * (1.0f - (q1 + q2 + q5 + q4))) *
                          half;

    const float t = (s.next + s.prev) * half;
    const float maxDiff = std::fmax(std::fmax(s.m1Other, s.m1), motion);
    return {std::fmin(std::fmax(spatial, t - maxDiff), t + maxDiff), a5, motion + 6.12745e-5f};
}

}  // namespace

OxaResult CAF7LumaProcessingCPU::Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField,
                                         OxaImage* pNextField, OxaImage* pMotionMap, OxaImage* pTmpMotionMap,
                                         oxa_int32 isOdd) {
    static const MotionAdaptiveTrace kTrace{
        L"CAF7LumaProcessingCPU", L"impl/components/VideoProcessor/features/deinterlace/caf7lumaprocessingcpu"};
    return MotionAdaptiveRunCPU(kTrace, {pOutFrame, pPrevField, pCurrField, pNextField, pMotionMap, pTmpMotionMap},
                                isOdd, LumaMaths);
}

}  // namespace oxa
