// Recursive denoise of a progressive plane, four bytes per work item: each
// byte is blended from the previous output towards the source and held within
// the source's range over rows y-2 .. y+2 of its column (edge rows repeated).
//
// A group wholly inside the plane uses its ids as they are; an edge group
// clamps them onto the last word and row, whose word its work items past the
// edge write again with the same value.

// The denoised byte k of the word c, between t1, t2 above and b1, b2 below.
__attribute__((always_inline)) uint FrameByte(uint c, uint t1, uint t2, uint b1, uint b2, uint p, int k, float coeff,
                                              float offset) {
    const int cur = TdByte(c, k);
    const int lo = TdMin5(TdByte(t1, k), TdByte(t2, k), TdByte(b1, k), TdByte(b2, k), cur);
    const int hi = TdMax5(TdByte(t1, k), TdByte(t2, k), TdByte(b1, k), TdByte(b2, k), cur);
    return (uint)clamp(TdBlend(cur, TdByte(p, k), coeff, offset), lo, hi) << (8 * k);
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void BasicVQDenoise(__global const uchar* restrict srcCur, __global const uchar* restrict srcPrev,
                    __global uchar* restrict dst, float coeff) {
    const int width = qor_width_bgra_u8(dst);
    const int height = qor_height(dst);
    const bool inside = TdGroupInside(width, height);
    const int x = TdId(0, inside, width - 1);
    const int y = TdId(1, inside, height - 1);
    const int last = height - 1;
    const uint c = TdWord(srcCur, x, y);
    const uint t1 = TdWord(srcCur, x, max(y - 1, 0));
    const uint t2 = TdWord(srcCur, x, max(y - 2, 0));
    const uint b1 = TdWord(srcCur, x, min(y + 1, last));
    const uint b2 = TdWord(srcCur, x, min(y + 2, last));
    const uint p = TdWord(srcPrev, x, y);
    const float offset = 0.1f - 1.5f * coeff;
    ((__global uint*)qor_row(dst, y))[x] =
        FrameByte(c, t1, t2, b1, b2, p, 0, coeff, offset) | FrameByte(c, t1, t2, b1, b2, p, 1, coeff, offset) |
        FrameByte(c, t1, t2, b1, b2, p, 2, coeff, offset) | FrameByte(c, t1, t2, b1, b2, p, 3, coeff, offset);
}
