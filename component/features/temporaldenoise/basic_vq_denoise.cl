// Recursive denoise of a progressive plane: each byte is blended from the
// previous output towards the source and held within the source's range over
// rows y-2 .. y+2 of its column (edge rows repeated).

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void BasicVQDenoise(__global const uchar* restrict srcCur, __global const uchar* restrict srcPrev,
                    __global uchar* restrict dst, float coeff) {
    TdSpan s;
    if (!TdSpanOf(&s, dst)) return;
    __global const uchar* const c = TdRow(srcCur, &s, 0);
    __global const uchar* const t1 = TdRow(srcCur, &s, -1);
    __global const uchar* const t2 = TdRow(srcCur, &s, -2);
    __global const uchar* const b1 = TdRow(srcCur, &s, 1);
    __global const uchar* const b2 = TdRow(srcCur, &s, 2);
    __global const uchar* const p = TdRow(srcPrev, &s, 0);
    __global uchar* const out = qor_row(dst, s.y);
    const float offset = 0.1f - 1.5f * coeff;
#pragma clang loop vectorize_width(32) interleave_count(1)
    for (int x = s.x0; x < s.end; ++x) {
        const int cur = c[x];
        const int lo = TdMin5(t1[x], t2[x], b1[x], b2[x], cur);
        const int hi = TdMax5(t1[x], t2[x], b1[x], b2[x], cur);
        out[x] = (uchar)qor_iclamp(TdBlend(cur, p[x], coeff, offset), lo, hi);
    }
}
