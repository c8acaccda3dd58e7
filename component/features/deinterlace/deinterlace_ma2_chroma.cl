// Motion-adaptive chroma: each missing byte is the vertical average of the
// current field limited to a band around the temporal average as wide as the
// largest motion around it; the motion decays through the motion map.
#include "motion_adaptive.clh"

// Lane shift / 8 of the work item's words; ORs its codes into out0 and out2.
__attribute__((always_inline)) void ma2_chroma_lane(uint a, uint b, uint p, uint n, uint m1, uint m1Other, uint m2,
                                                    int shift, uint* out0, uint* out2) {
    const float prev = ma_value(p, shift);
    const float next = ma_value(n, shift);
    const float d = fabs(next - prev);
    const float gain = d >= 0.0392157f ? 1.5f : 1.0f;
    const float motion = clamp(d * gain + fmax(0.0f, ma_value(m2, shift) - 0.156863f), 0.0f, 1.0f);
    const float t = (next + prev) * 0.5f;
    const float maxDiff = fmax(fmax(ma_value(m1, shift), ma_value(m1Other, shift)), motion);
    const float bob = (ma_value(a, shift) + ma_value(b, shift)) * 0.5f;
    *out0 |= ma_code(fmin(fmax(bob, t - maxDiff), t + maxDiff)) << shift;
    *out2 |= ma_code(motion + MA_BIAS) << shift;
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceMA2ChromaProcessing(__global uchar* restrict out, __global uint* restrict tmp, int tmpPitch,
                                    int isOdd, int width, int height, __global const uchar* restrict prev,
                                    __global const uchar* restrict curr, __global const uchar* restrict next,
                                    __global const uchar* restrict map) {
    const int rows = height / 2;
    int g, r;
    uint mask;
    ma_position(width, rows, &g, &r, &mask);
    uint a, b, p, n, m1, m1Other, m2;
    ma_load(prev, curr, next, map, g, r, rows, isOdd, &a, &b, &p, &n, &m1, &m1Other, &m2);
    uint out0 = 0, out2 = 0;
    ma2_chroma_lane(a, b, p, n, m1, m1Other, m2, 0, &out0, &out2);
    ma2_chroma_lane(a, b, p, n, m1, m1Other, m2, 8, &out0, &out2);
    ma2_chroma_lane(a, b, p, n, m1, m1Other, m2, 16, &out0, &out2);
    ma2_chroma_lane(a, b, p, n, m1, m1Other, m2, 24, &out0, &out2);
    ma_write(out, tmp, tmpPitch, g, r, isOdd, mask, out0, a, out2);
}
