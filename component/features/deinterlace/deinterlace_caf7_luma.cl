// CAF7 luma: rebuilds the missing rows of the current field. Each missing
// pixel takes an edge-directed average of the current field, chosen by a
// structure tensor over eight 2 x 2 blocks, clamped to a band around the
// temporal average (prev + next) / 2 as wide as the local motion; the new
// motion goes to the temporary map.
//
// A work item makes a span (ma_span) of MA_BYTES bytes, one byte an
// iteration of its loop: in a body of one byte per work item PoCL packs the
// maths' like pairs into short vectors before it makes the work-item loop,
// which then stays scalar. Columns outside the row are clamped by texels
// (three bytes left of the row read the bytes four columns to their right,
// three beyond it those four columns to their left); only the spans at a
// row's ends clamp.

// One block of the structure tensor, first pair (p, q), second pair (r, s).
__attribute__((always_inline)) void caf7_block(float p, float q, float r, float s, float* gxx, float* gyy,
                                               float* gxy) {
    const float t0 = p - s;
    const float t1 = q - r;
    const float ix = t0 + t1;
    const float iy = t0 - t1;
    *gxx = *gxx + ix * ix;
    *gyy = *gyy + iy * iy;
    *gxy = *gxy + ix * iy;
}

// Byte x of the span's rows (ma_write's three bytes). c, d: rows C and D of
// the current field; l3 .. r3: the columns x - 3 .. x + 3 as read (l3 = x - 3,
// .., r3 = x + 3 inside the row).
__attribute__((always_inline)) void caf7_pixel(const MaSpan* sp, __global const uchar* c, __global const uchar* d,
                                               int x, int l3, int l2, int l1, int r1, int r2, int r3) {
    __global const uchar* const a = sp->a;
    __global const uchar* const b = sp->b;
    const float a2 = ma_value(a, l3), a3 = ma_value(a, l2), a4 = ma_value(a, l1), a5 = ma_value(a, x);
    const float a6 = ma_value(a, r1), a7 = ma_value(a, r2), a8 = ma_value(a, r3);
    const float b2 = ma_value(b, l3), b3 = ma_value(b, l2), b4 = ma_value(b, l1), b5 = ma_value(b, x);
    const float b6 = ma_value(b, r1), b7 = ma_value(b, r2), b8 = ma_value(b, r3);
    const float c4 = ma_value(c, l1), c5 = ma_value(c, x), c6 = ma_value(c, r1);
    const float d4 = ma_value(d, l1), d5 = ma_value(d, x), d6 = ma_value(d, r1);
    const float prev = ma_value(sp->p, x), next = ma_value(sp->n, x);
    const float m1 = ma_value(sp->m1, x), m1Other = ma_value(sp->m1Other, x), m2 = ma_value(sp->m2, x);

    const float diff = fabs(next - prev);
    const float gain = diff >= 0.0392157f ? 1.5f : 1.0f;
    const float motion = fmin(fmax(diff * gain + fmax(0.0f, m2 - 0.156863f), 0.0f), 1.0f);

    float gxx = 0.0f, gyy = 0.0f, gxy = 0.0f;
    caf7_block(a3, a4, b3, b4, &gxx, &gyy, &gxy);
    caf7_block(a4, a5, b4, b5, &gxx, &gyy, &gxy);
    caf7_block(a5, a6, b5, b6, &gxx, &gyy, &gxy);
    caf7_block(a6, a7, b6, b7, &gxx, &gyy, &gxy);
    caf7_block(c4, c5, a4, a5, &gxx, &gyy, &gxy);
    caf7_block(c5, c6, a5, a6, &gxx, &gyy, &gxy);
    caf7_block(b4, b5, d4, d5, &gxx, &gyy, &gxy);
    caf7_block(b5, b6, d5, d6, &gxx, &gyy, &gxy);

    const float d2 = a2 - b8, d3 = a3 - b7, d4d = a4 - b6;
    const float d6d = a6 - b4, d7 = a7 - b3, d8 = a8 - b2;
    const float ad2 = fabs(d2), ad3 = fabs(d3), ad4 = fabs(d4d);
    const float ad6 = fabs(d6d), ad7 = fabs(d7), ad8 = fabs(d8);
    const float p28 = a2 + b8, p37 = a3 + b7, p46 = a4 + b6;
    const float p64 = a6 + b4, p73 = a7 + b3, p82 = a8 + b2, p55 = a5 + b5;

    const float s = gxx + gyy;
    const float q = gxx - gyy;
    const float s2 = s * s;
    const float s6 = 6.0f * (gxx * gyy - gxy * gxy);
    const float g5 = 5.0f * gxy;
    const bool aniso = s2 >= 4.0f * s6;
    const bool aniso2 = s2 >= s6;
    const bool aniso0 = s2 >= 16.0f * s6;

    const bool qa0 = (ad4 >= ad3) & (fabs(d2 - 2.0f * d3 + d4d) <= 0.25f);
    const bool qb0 = (ad6 >= ad7) & (fabs(d6d - 2.0f * d7 + d8) <= 0.25f);
    // No gradient at all (s = 0) supports no direction: the vertical average.
    const bool w0 = (s > 0.0f) & (q >= 0.0f) & (gxy <= 0.0f);
    const bool w1 = (s > 0.0f) & (q >= 0.0f) & (gxy > 0.0f);

    const bool q1 = w0 & (g5 >= -q) & aniso & qa0;
    const bool q2 = w0 & aniso2 & !q1;
    const bool q5 = w1 & (q >= g5) & aniso & qb0;
    const bool q4 = w1 & aniso2 & !q5;
    const bool q1low = q1 & aniso0 & (ad3 >= ad2) & (fabs(d2 - d3) >= fabs(p28 - p37));
    const bool q5low = q5 & aniso0 & (ad7 >= ad8) & (fabs(d8 - d7) >= fabs(p82 - p73));

    // The weights of the pair sums p28 q1low + p37 (q1 - q1low) + p46 q2 + p64 q4 + p82 q5low + p73 (q5 -
    // q5low) + p55 (1 - (q1 + q2 + q5 + q4)) are 0 or 1 and exactly one is 1 (w0 and w1 exclude each
    // other, q2 excludes q1 and q4 q5), and the sums are not negative: the weighted sum, in any order of
    // its terms, is the one pair sum.
    const float spatial =
        (q1low ? p28 : q1 ? p37 : q2 ? p46 : q4 ? p64 : q5low ? p82 : q5 ? p73 : p55) / 2.0f;

    const float t = (next + prev) / 2.0f;
    const float maxDiff = fmax(fmax(m1Other, m1), motion);
    ma_write(sp, x, fmin(fmax(spatial, t - maxDiff), t + maxDiff), motion + MA_BIAS);
}

// Column c of a row of width bytes, clamped by texels; a row narrower than a
// texel clamps what is left to its ends.
__attribute__((always_inline)) int caf7_column(int c, int width) {
    return clamp(c < 0 ? c + 4 : (c >= width ? c - 4 : c), 0, width - 1);
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceCAF7LumaProcessing(__global uchar* restrict out, __global uchar* restrict tmp, int tmpPitch,
                                   int isOdd, int width, int height, __global const uchar* restrict prev,
                                   __global const uchar* restrict curr, __global const uchar* restrict next,
                                   __global uchar* restrict map, int outPitch) {
    MaSpan s;
    if (!ma_span(&s, out, outPitch, tmp, tmpPitch, isOdd, width, height, prev, curr, next, map)) return;
    const int rows = height / 2;
    const int r = (int)get_global_id(1);
    __global const uchar* const c = qor_row(curr, isOdd ? min(r + 1, rows - 1) : max(r - 1, 0));
    __global const uchar* const d = qor_row(curr, isOdd ? max(r - 2, 0) : min(r + 2, rows - 1));
    if (s.x0 >= 3 && s.x0 + MA_BYTES + 3 <= width) {
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int x = s.x0; x < s.x0 + MA_BYTES; ++x)
            caf7_pixel(&s, c, d, x, x - 3, x - 2, x - 1, x + 1, x + 2, x + 3);
    } else {
#pragma clang loop vectorize(disable)
        for (int x = s.x0; x < s.end; ++x)
            caf7_pixel(&s, c, d, x, caf7_column(x - 3, width), caf7_column(x - 2, width), caf7_column(x - 1, width),
                       caf7_column(x + 1, width), caf7_column(x + 2, width), caf7_column(x + 3, width));
    }
}
