// Recursive denoise of an interlaced plane. Rows of one field are two apart:
// each byte is blended from the previous output towards the source and held
// within the source's range over rows y-4 .. y+4 of its field; where rows
// y-6 .. y+6 span more than 12 levels it is also held within the bytes
// x-2 .. x+2 of its row (clamped into the row, edge rows repeated). Only the
// spans at a row's ends clamp those columns.

// The source rows a byte reads: c, t1 .. t3 and b1 .. b3 (2, 4, 6 rows above
// and below), p the previous output's.
typedef struct {
    __global const uchar* c;
    __global const uchar* t1;
    __global const uchar* t2;
    __global const uchar* t3;
    __global const uchar* b1;
    __global const uchar* b2;
    __global const uchar* b3;
    __global const uchar* p;
} TdFieldRows;

// The denoised byte x; l2, l1, r1, r2: the columns x-2, x-1, x+1, x+2 as read.
__attribute__((always_inline)) uchar FieldByte(const TdFieldRows* r, int x, int l2, int l1, int r1, int r2,
                                               float coeff, float offset) {
    const int cur = r->c[x];
    const int t1 = r->t1[x], t2 = r->t2[x], t3 = r->t3[x], b1 = r->b1[x], b2 = r->b2[x], b3 = r->b3[x];
    const int loV = TdMin5(t1, t2, b1, b2, cur);
    const int hiV = TdMax5(t1, t2, b1, b2, cur);
    const int range = qor_imax(qor_imax(hiV, t3), b3) - qor_imin(qor_imin(loV, t3), b3);
    const int vertical = qor_iclamp(TdBlend(cur, r->p[x], coeff, offset), loV, hiV);
    const int h0 = r->c[l2], h1 = r->c[l1], h3 = r->c[r1], h4 = r->c[r2];
    const int horizontal = qor_iclamp(vertical, TdMin5(h0, h1, cur, h3, h4), TdMax5(h0, h1, cur, h3, h4));
    return (uchar)(range > 12 ? horizontal : vertical);
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void VQFMATNR(__global const uchar* restrict srcCur, __global const uchar* restrict srcPrev,
              __global uchar* restrict dst, float coeff) {
    TdSpan s;
    if (!TdSpanOf(&s, dst)) return;
    TdFieldRows r;
    r.c = TdRow(srcCur, &s, 0);
    r.t1 = TdRow(srcCur, &s, -2);
    r.t2 = TdRow(srcCur, &s, -4);
    r.t3 = TdRow(srcCur, &s, -6);
    r.b1 = TdRow(srcCur, &s, 2);
    r.b2 = TdRow(srcCur, &s, 4);
    r.b3 = TdRow(srcCur, &s, 6);
    r.p = TdRow(srcPrev, &s, 0);
    __global uchar* const out = qor_row(dst, s.y);
    const float offset = 0.1f - 1.5f * coeff;
    const int last = s.rowBytes - 1;
    if (s.x0 >= 2 && s.x0 + TD_BYTES + 2 <= s.rowBytes) {
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int x = s.x0; x < s.x0 + TD_BYTES; ++x) out[x] = FieldByte(&r, x, x - 2, x - 1, x + 1, x + 2, coeff, offset);
    } else {
#pragma clang loop vectorize(disable)
        for (int x = s.x0; x < s.end; ++x)
            out[x] = FieldByte(&r, x, qor_iclamp(x - 2, 0, last), qor_iclamp(x - 1, 0, last), qor_iclamp(x + 1, 0, last),
                               qor_iclamp(x + 2, 0, last), coeff, offset);
    }
}
