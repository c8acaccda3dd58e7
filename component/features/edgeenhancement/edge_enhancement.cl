// Edge enhancement of a luma plane. Each byte c is pushed away from each of
// its eight neighbours n by clamp(|c' - n'| - 10, 0, 25) in the direction of
// c' - n', where c' and n' are the bytes raised to at least 30; Ge scales the
// sum. Neighbours outside the plane are the nearest edge byte.
//
// src and dst are the planes' buffers, width in bytes, strides in bytes. A
// work item makes a span of EE_BYTES bytes of a row (fewer at the row's end)
// in a loop of its own, which the compiler vectorises across the bytes; only
// the spans at a row's ends clamp their columns. A result below 0 goes to 0
// after its conversion (fmax before it kept that loop scalar).

#define EE_BYTES 32

__attribute__((always_inline)) int Push(int c, int n) {
    const int d = c - qor_imax(n, 30);
    return qor_iclamp(d - 10, 0, 25) - qor_iclamp(-d - 10, 0, 25);
}

// The enhanced byte x of row b between rows a (above) and c (below); l and
// r: the columns x - 1 and x + 1 as read.
__attribute__((always_inline)) uchar PixelProcessing(__global const uchar* a, __global const uchar* b,
                                                     __global const uchar* cc, int x, int l, int r, float Ge) {
    const int centre = b[x];
    const int c = qor_imax(centre, 30);
    const int t = Push(c, a[l]) + Push(c, a[x]) + Push(c, a[r]) + Push(c, b[l]) + Push(c, b[r]) + Push(c, cc[l]) +
                  Push(c, cc[x]) + Push(c, cc[r]);
    const float out = (float)centre + Ge * (float)t;
    return (uchar)qor_iclamp((int)(out + 0.5f), 0, 255);
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void EdgeEnhancement(__global const uchar* restrict src, __global uchar* restrict dst, float Ge, int width, int height,
                     int strideSrc, int strideDst) {
    const int x0 = (int)get_global_id(0) * EE_BYTES;
    const int y = (int)get_global_id(1);
    if (y >= height || x0 >= width) return;
    __global const uchar* const a = src + (size_t)qor_imax(y - 1, 0) * strideSrc;
    __global const uchar* const b = src + (size_t)y * strideSrc;
    __global const uchar* const c = src + (size_t)qor_imin(y + 1, height - 1) * strideSrc;
    __global uchar* const out = dst + (size_t)y * strideDst;
    if (x0 >= 1 && x0 + EE_BYTES + 1 <= width) {
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int x = x0; x < x0 + EE_BYTES; ++x) out[x] = PixelProcessing(a, b, c, x, x - 1, x + 1, Ge);
    } else {
        const int end = qor_imin(x0 + EE_BYTES, width);
#pragma clang loop vectorize(disable)
        for (int x = x0; x < end; ++x)
            out[x] = PixelProcessing(a, b, c, x, qor_imax(x - 1, 0), qor_imin(x + 1, width - 1), Ge);
    }
}
