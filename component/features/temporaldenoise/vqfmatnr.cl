// Recursive denoise of an interlaced plane, four bytes per work item. Rows of
// one field are two apart: each byte is blended from the previous output
// towards the source and held within the source's range over rows y-4 .. y+4
// of its field; where rows y-6 .. y+6 span more than 12 levels it is also held
// within the bytes x-2 .. x+2 of its row (byte offsets, clamped into the row,
// edge rows repeated).
//
// A group whose words all have their row neighbours x-2 .. x+5 inside the row
// takes them from the words x-1 and x+1; an edge group reads them byte by byte
// with clamped offsets, and clamps its ids onto the last word and row, whose
// word its work items past the edge write again with the same value.

// The denoised byte k of the word c; h0, h1, h3, h4 the row's bytes at
// offsets -2, -1, +1, +2 from it.
__attribute__((always_inline)) uint FieldByte(uint c, uint t1, uint t2, uint t3, uint b1, uint b2, uint b3, uint p,
                                              int k, int h0, int h1, int h3, int h4, float coeff, float offset) {
    const int cur = TdByte(c, k);
    const int loV = TdMin5(TdByte(t1, k), TdByte(t2, k), TdByte(b1, k), TdByte(b2, k), cur);
    const int hiV = TdMax5(TdByte(t1, k), TdByte(t2, k), TdByte(b1, k), TdByte(b2, k), cur);
    const int range = max(max(hiV, TdByte(t3, k)), TdByte(b3, k)) - min(min(loV, TdByte(t3, k)), TdByte(b3, k));
    const int vertical = clamp(TdBlend(cur, TdByte(p, k), coeff, offset), loV, hiV);
    const int horizontal = clamp(vertical, TdMin5(h0, h1, cur, h3, h4), TdMax5(h0, h1, cur, h3, h4));
    return (uint)(range > 12 ? horizontal : vertical) << (8 * k);
}

// Byte i of row y, i clamped into the row's rowBytes bytes.
__attribute__((always_inline)) int RowByte(__global const uchar* img, int y, int i, int rowBytes) {
    return (int)qor_row(img, y)[clamp(i, 0, rowBytes - 1)];
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void VQFMATNR(__global const uchar* restrict srcCur, __global const uchar* restrict srcPrev,
              __global uchar* restrict dst, float coeff) {
    const int rowBytes = qor_plane_row_bytes(dst);
    const int width = qor_width_rgba_u8(dst);
    const int height = qor_height(dst);
    const bool inside = TdGroupInside(width, height);
    const int x = TdId(0, inside, width - 1);
    const int y = TdId(1, inside, height - 1);
    const int last = height - 1;
    const uint c = TdWord(srcCur, x, y);
    const uint t1 = TdWord(srcCur, x, max(y - 2, 0));
    const uint t2 = TdWord(srcCur, x, max(y - 4, 0));
    const uint t3 = TdWord(srcCur, x, max(y - 6, 0));
    const uint b1 = TdWord(srcCur, x, min(y + 2, last));
    const uint b2 = TdWord(srcCur, x, min(y + 4, last));
    const uint b3 = TdWord(srcCur, x, min(y + 6, last));
    const uint p = TdWord(srcPrev, x, y);
    // Row bytes at offsets -2 .. +5 from the word's first byte.
    int m2, m1, c0, c1, c2, c3, p4, p5;
    const int first = 4 * (int)(get_group_id(0) * get_local_size(0));
    if (first >= 4 && first + 4 * (int)get_local_size(0) + 1 < rowBytes) {
        const uint left = TdWord(srcCur, x - 1, y);
        const uint right = TdWord(srcCur, x + 1, y);
        m2 = TdByte(left, 2);
        m1 = TdByte(left, 3);
        c0 = TdByte(c, 0);
        c1 = TdByte(c, 1);
        c2 = TdByte(c, 2);
        c3 = TdByte(c, 3);
        p4 = TdByte(right, 0);
        p5 = TdByte(right, 1);
    } else {
        const int i = 4 * x;
        m2 = RowByte(srcCur, y, i - 2, rowBytes);
        m1 = RowByte(srcCur, y, i - 1, rowBytes);
        c0 = RowByte(srcCur, y, i, rowBytes);
        c1 = RowByte(srcCur, y, i + 1, rowBytes);
        c2 = RowByte(srcCur, y, i + 2, rowBytes);
        c3 = RowByte(srcCur, y, i + 3, rowBytes);
        p4 = RowByte(srcCur, y, i + 4, rowBytes);
        p5 = RowByte(srcCur, y, i + 5, rowBytes);
    }
    const float offset = 0.1f - 1.5f * coeff;
    ((__global uint*)qor_row(dst, y))[x] =
        FieldByte(c, t1, t2, t3, b1, b2, b3, p, 0, m2, m1, c1, c2, coeff, offset) |
        FieldByte(c, t1, t2, t3, b1, b2, b3, p, 1, m1, c0, c2, c3, coeff, offset) |
        FieldByte(c, t1, t2, t3, b1, b2, b3, p, 2, c0, c1, c3, p4, coeff, offset) |
        FieldByte(c, t1, t2, t3, b1, b2, b3, p, 3, c1, c2, p4, p5, coeff, offset);
}
