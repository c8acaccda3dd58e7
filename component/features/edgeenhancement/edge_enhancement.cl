// Edge enhancement of a luma plane, one 32-bit word (four bytes) per work
// item. Each byte c is pushed away from each of its eight neighbours n by
// clamp(|c' - n'| - 10, 0, 25) in the direction of c' - n', where c' and n'
// are the bytes raised to at least 30; Ge scales the sum. Neighbours outside
// the plane are the nearest edge byte; every byte of a row is written (the
// last word's bytes past the row are padding).
//
// src and dst are the planes' buffers, width in bytes, strides in bytes. Each
// work item reads words x-1, x and x+1 of three rows (clamped into the row)
// and picks its bytes from them. A group wholly inside the plane uses its ids
// as they are; an edge group clamps them onto the last word and row, whose
// word its work items past the edge write again with the same value.

__attribute__((always_inline)) int Push(int c, int n) {
    const int d = c - max(n, 30);
    return clamp(d - 10, 0, 25) - clamp(-d - 10, 0, 25);
}

// The enhanced centre a5 of the 3 x 3 bytes a1 .. a9 (a1 .. a3 the row above).
__attribute__((always_inline)) uint PixelProcessing(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8,
                                                    int a9, float Ge) {
    const int c = max(a5, 30);
    const int t = Push(c, a1) + Push(c, a2) + Push(c, a3) + Push(c, a4) + Push(c, a6) + Push(c, a7) + Push(c, a8) +
                  Push(c, a9);
    const float out = (float)a5 + Ge * (float)t;
    return (uint)min((int)(fmax(out, 0.0f) + 0.5f), 255);
}

__attribute__((always_inline)) int Byte(uint w, int k) { return (int)((w >> (8 * k)) & 0xFFu); }

// Bytes -1 .. 4 of a row around its word x (c; l and r beside it), columns
// clamped into the row's width bytes: at the row's ends the edge byte.
typedef struct {
    int m1, b0, b1, b2, b3, p4;
} Around;

__attribute__((always_inline)) Around Bytes6(uint l, uint c, uint r, int x, int width) {
    const int lastK = width - 1 - 4 * x;  // the row's last byte within c when it is below 3
    Around a;
    a.m1 = x > 0 ? Byte(l, 3) : Byte(c, 0);
    a.b0 = Byte(c, 0);
    a.b1 = Byte(c, min(1, lastK));
    a.b2 = Byte(c, min(2, lastK));
    a.b3 = Byte(c, min(3, lastK));
    a.p4 = lastK >= 4 ? Byte(r, 0) : Byte(c, min(3, lastK));
    return a;
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void EdgeEnhancement(__global const uchar* restrict src, __global uint* restrict dst, float Ge, int width, int height,
                     int strideSrc, int strideDst) {
    const int words = (width + 3) >> 2;
    const bool inside = (get_group_id(0) + 1) * get_local_size(0) <= words &&
                        (get_group_id(1) + 1) * get_local_size(1) <= height;
    const int x = min((int)get_global_id(0), inside ? INT_MAX : words - 1);
    const int y = min((int)get_global_id(1), inside ? INT_MAX : height - 1);
    const int stride = strideSrc >> 2;
    __global const uint* above = (__global const uint*)src + (size_t)max(y - 1, 0) * stride;
    __global const uint* centre = (__global const uint*)src + (size_t)y * stride;
    __global const uint* below = (__global const uint*)src + (size_t)min(y + 1, height - 1) * stride;
    const int left = max(x - 1, 0), right = min(x + 1, words - 1);
    const Around a = Bytes6(above[left], above[x], above[right], x, width);
    const Around b = Bytes6(centre[left], centre[x], centre[right], x, width);
    const Around c = Bytes6(below[left], below[x], below[right], x, width);
    dst[(size_t)y * (strideDst >> 2) + x] = PixelProcessing(a.m1, a.b0, a.b1, b.m1, b.b0, b.b1, c.m1, c.b0, c.b1, Ge) |
                                            PixelProcessing(a.b0, a.b1, a.b2, b.b0, b.b1, b.b2, c.b0, c.b1, c.b2, Ge) << 8 |
                                            PixelProcessing(a.b1, a.b2, a.b3, b.b1, b.b2, b.b3, c.b1, c.b2, c.b3, Ge) << 16 |
                                            PixelProcessing(a.b2, a.b3, a.p4, b.b2, b.b3, b.p4, c.b2, c.b3, c.p4, Ge) << 24;
}
