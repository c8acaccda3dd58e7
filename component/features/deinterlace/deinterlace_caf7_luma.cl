// CAF7 luma: rebuilds the missing rows of the current field. Each missing
// pixel takes an edge-directed average of the current field, chosen by a
// structure tensor over eight 2 x 2 blocks, clamped to a band around the
// temporal average (prev + next) / 2 as wide as the local motion; the new
// motion goes to the temporary map.
//
// A work item makes a span (ma_span) of CAF7_BYTES bytes in two loops of
// its own, which the compiler vectorises across the columns (in a body of
// one byte per work item PoCL packs the maths' like pairs into short vectors
// before it makes the work-item loop, which then stays scalar): the span's
// columns with the tensor's blocks that neighbouring pixels share, then its
// pixels. Columns outside the row are clamped by texels (three bytes left of
// the row read the bytes four columns to their right, three beyond it those
// four columns to their left); only the spans at a row's ends clamp.

// Entry k (0 .. CAF7_COLS - 1) of the span's columns: column x0 - 3 + k of
// rows a and b as values, and the tensor's three blocks of the column pair
// (x0 - 3 + k, x0 - 2 + k): ab over rows a and b, ca over c and a, bd over b
// and d. The pixels read entries 0 .. CAF7_BYTES + 5; CAF7_BYTES + 16 makes whole
// 16-lane iterations.
#define CAF7_BYTES 128
#define CAF7_COLS (CAF7_BYTES + 16)
typedef struct {
    float a[CAF7_COLS], b[CAF7_COLS];
    float abxx[CAF7_COLS], abyy[CAF7_COLS], abxy[CAF7_COLS];
    float caxx[CAF7_COLS], cayy[CAF7_COLS], caxy[CAF7_COLS];
    float bdxx[CAF7_COLS], bdyy[CAF7_COLS], bdxy[CAF7_COLS];
} Caf7Columns;

// One block of the structure tensor, first pair (p, q), second pair (r, s), as
// the terms it adds.
__attribute__((always_inline)) void caf7_block(float p, float q, float r, float s, float* xx, float* yy,
                                               float* xy) {
    const float t0 = p - s;
    const float t1 = q - r;
    const float ix = t0 + t1;
    const float iy = t0 - t1;
    *xx = ix * ix;
    *yy = iy * iy;
    *xy = ix * iy;
}

// Entry k of w from rows a, b, c and d at the pair's two columns.
__attribute__((always_inline)) void caf7_column_terms(Caf7Columns* w, int k, float a0, float a1, float b0, float b1,
                                                      float c0, float c1, float d0, float d1) {
    w->a[k] = a0;
    w->b[k] = b0;
    caf7_block(a0, a1, b0, b1, &w->abxx[k], &w->abyy[k], &w->abxy[k]);
    caf7_block(c0, c1, a0, a1, &w->caxx[k], &w->cayy[k], &w->caxy[k]);
    caf7_block(b0, b1, d0, d1, &w->bdxx[k], &w->bdyy[k], &w->bdxy[k]);
}

// The sum of a pixel's eight blocks in the tensor's order: ab of the pairs at
// x - 2 .. x + 1, then ca and bd of those at x - 1 and x (entry j: x - 2).
__attribute__((always_inline)) float caf7_sum(const float* ab, const float* ca, const float* bd, int j) {
    return 0.0f + ab[j] + ab[j + 1] + ab[j + 2] + ab[j + 3] + ca[j + 1] + ca[j + 2] + bd[j + 1] + bd[j + 2];
}

// Byte x0 + i of the span's rows (ma_write's three bytes).
__attribute__((always_inline)) void caf7_pixel(const MaSpan* sp, const Caf7Columns* w, int i) {
    const int x = sp->x0 + i;
    const float a2 = w->a[i], a3 = w->a[i + 1], a4 = w->a[i + 2], a5 = w->a[i + 3];
    const float a6 = w->a[i + 4], a7 = w->a[i + 5], a8 = w->a[i + 6];
    const float b2 = w->b[i], b3 = w->b[i + 1], b4 = w->b[i + 2], b5 = w->b[i + 3];
    const float b6 = w->b[i + 4], b7 = w->b[i + 5], b8 = w->b[i + 6];
    const float prev = ma_value(sp->p, x), next = ma_value(sp->n, x);
    const float m2 = ma_value(sp->m2, x);

    const float diff = fabs(next - prev);
    const float gain = diff >= 0.0392157f ? 1.5f : 1.0f;
    const float motion = clamp(diff * gain + ma_max(0.0f, m2 - 0.156863f), 0.0f, 1.0f);

    const float gxx = caf7_sum(w->abxx, w->caxx, w->bdxx, i + 1);
    const float gyy = caf7_sum(w->abyy, w->cayy, w->bdyy, i + 1);
    const float gxy = caf7_sum(w->abxy, w->caxy, w->bdxy, i + 1);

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
    // The twin's flags: w0 = (s > 0) (q >= 0) (gxy <= 0), w1 the same with gxy > 0, q1 = w0 c1, q2 =
    // w0 aniso2 (1 - q1), q5 = w1 c5, q4 = w1 aniso2 (1 - q5), q1low = q1 l1, q5low = q5 l5. The weights
    // of the pair sums p28 q1low + p37 (q1 - q1low) + p46 q2 + p64 q4 + p82 q5low + p73 (q5 - q5low) +
    // p55 (1 - (q1 + q2 + q5 + q4)) are 0 or 1 and exactly one is 1 (w0 and w1 exclude each other, q2
    // excludes q1 and q4 q5), and the sums are not negative: the weighted sum, in any order of its terms,
    // is the one pair sum, chosen below. No gradient at all (s = 0) supports no direction: the vertical
    // average.
    const bool c1 = (g5 >= -q) & aniso & qa0;
    const bool c5 = (q >= g5) & aniso & qb0;
    const bool l1 = aniso0 & (ad3 >= ad2) & (fabs(d2 - d3) >= fabs(p28 - p37));
    const bool l5 = aniso0 & (ad7 >= ad8) & (fabs(d8 - d7) >= fabs(p82 - p73));
    const float side0 = c1 ? (l1 ? p28 : p37) : (aniso2 ? p46 : p55);
    const float side1 = c5 ? (l5 ? p82 : p73) : (aniso2 ? p64 : p55);
    const float spatial = (((s > 0.0f) & (q >= 0.0f)) ? (gxy <= 0.0f ? side0 : side1) : p55) / 2.0f;

    const float t = (next + prev) / 2.0f;
    const float maxDiff = ma_max(ma_float(ma_byte_max(sp->m1Other[x], sp->m1[x])), motion);
    ma_write(sp, x, ma_min(ma_max(spatial, t - maxDiff), t + maxDiff), motion + MA_BIAS);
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
                                   __global uchar* restrict map, int outPitch, MA_CHROMA_PARAMS) {
    const int rows = height / 2;
    const int r = (int)get_global_id(1);
    MaSpan s;
    if (r >= rows) {
        if (MA_CHROMA_SPAN(s, r, rows)) ma2_chroma_span(&s);
        return;
    }
    if (!ma_span(&s, CAF7_BYTES, r, out, outPitch, tmp, tmpPitch, isOdd, width, height, prev, curr, next, map)) return;
    __global const uchar* const c = qor_row(curr, isOdd ? min(r + 1, rows - 1) : max(r - 1, 0));
    __global const uchar* const d = qor_row(curr, isOdd ? max(r - 2, 0) : min(r + 2, rows - 1));
    Caf7Columns w;
    if (s.x0 >= 3 && s.x0 + CAF7_COLS - 2 <= width) {
#pragma clang loop vectorize_width(16) interleave_count(1)
        for (int k = 0; k < CAF7_COLS; ++k) {
            const int x = s.x0 - 3 + k;
            caf7_column_terms(&w, k, ma_value(s.a, x), ma_value(s.a, x + 1), ma_value(s.b, x), ma_value(s.b, x + 1),
                              ma_value(c, x), ma_value(c, x + 1), ma_value(d, x), ma_value(d, x + 1));
        }
    } else {
        // The columns' bytes (entries lo .. hi - 1 inside the row, copied straight; the others clamped one by
        // one), then their values and the blocks from them.
        uchar ba[CAF7_COLS + 1], bb[CAF7_COLS + 1], bc[CAF7_COLS + 1], bd[CAF7_COLS + 1];
        const int lo = max(3 - s.x0, 0);
        const int hi = max(min(width + 3 - s.x0, CAF7_COLS + 1), lo);
#pragma clang loop vectorize(assume_safety)
        for (int k = lo; k < hi; ++k) {
            const int x = s.x0 - 3 + k;
            ba[k] = s.a[x];
            bb[k] = s.b[x];
            bc[k] = c[x];
            bd[k] = d[x];
        }
#pragma clang loop vectorize(disable)
        for (int j = 0; j < lo + CAF7_COLS + 1 - hi; ++j) {
            const int k = j < lo ? j : hi + j - lo;
            const int x = caf7_column(s.x0 - 3 + k, width);
            ba[k] = s.a[x];
            bb[k] = s.b[x];
            bc[k] = c[x];
            bd[k] = d[x];
        }
#pragma clang loop vectorize_width(16) interleave_count(1)
        for (int k = 0; k < CAF7_COLS; ++k)
            caf7_column_terms(&w, k, ma_float(ba[k]), ma_float(ba[k + 1]), ma_float(bb[k]), ma_float(bb[k + 1]),
                              ma_float(bc[k]), ma_float(bc[k + 1]), ma_float(bd[k]), ma_float(bd[k + 1]));
    }
    const int n = s.end - s.x0;
    // 16 lanes: 8 took a fifth longer.
#pragma clang loop vectorize(assume_safety) vectorize_width(16) interleave_count(1)
    for (int i = 0; i < n; ++i) caf7_pixel(&s, &w, i);
}
