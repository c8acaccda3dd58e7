// Motion-adaptive luma: each missing pixel blends from the next field's value
// (still) to the vertical average of the current field (moving) by its motion,
// which decays through the motion map from field to field.
#include "motion_adaptive.clh"

// Lane shift / 8 of the work item's words; ORs its codes into out0 and out2.
__attribute__((always_inline)) void ma2_luma_lane(uint a, uint b, uint p, uint n, uint m1, uint m1Other, uint m2,
                                                  int shift, float bias, uint* out0, uint* out2) {
    const float va = ma_value(a, shift);
    const float vb = ma_value(b, shift);
    const float next = ma_value(n, shift);
    const float history = fmax(fmin(ma_value(m1, shift), ma_value(m1Other, shift)), ma_value(m2, shift));
    const float raw = clamp(history * 0.5647059f + fabs(next - ma_value(p, shift)), 0.0f, 1.0f);
    const float motion = raw < 0.0627451f ? 0.0f : raw;
    const float bob = (va + vb) * 0.5f + bias;
    const float blend = clamp((motion - 0.0627451f) * 8.0f, 0.0f, 1.0f);
    const float alpha = fabs(va - vb) < 0.1254902f && motion >= 0.0627451f ? 1.0f : blend;
    *out0 |= ma_code(next + (bob - next) * alpha) << shift;
    *out2 |= ma_code(motion + bias) << shift;
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceMA2LumaProcessing(__global uchar* restrict out, __global uint* restrict tmp, int tmpPitch, int isOdd,
                                  int width, int height, __global const uchar* restrict prev,
                                  __global const uchar* restrict curr, __global const uchar* restrict next,
                                  __global const uchar* restrict map) {
    const int rows = height / 2;
    int g, r;
    uint mask;
    ma_position(width, rows, &g, &r, &mask);
    uint a, b, p, n, m1, m1Other, m2;
    ma_load(prev, curr, next, map, g, r, rows, isOdd, &a, &b, &p, &n, &m1, &m1Other, &m2);
    uint out0 = 0, out2 = 0;
    ma2_luma_lane(a, b, p, n, m1, m1Other, m2, 0, MA_BIAS, &out0, &out2);
    ma2_luma_lane(a, b, p, n, m1, m1Other, m2, 8, MA_BIAS, &out0, &out2);
    ma2_luma_lane(a, b, p, n, m1, m1Other, m2, 16, MA_BIAS, &out0, &out2);
    // The fourth byte of each group of four carries twice the bias.
    ma2_luma_lane(a, b, p, n, m1, m1Other, m2, 24, 1.2254903e-4f, &out0, &out2);
    ma_write(out, tmp, tmpPitch, g, r, isOdd, mask, out0, a, out2);
}
