// Edge enhancement of a luma plane, one 32-bit word (four bytes) per work
// item. Each byte c is pushed away from each of its eight neighbours n by
// clamp(|c' - n'| - 10, 0, 25) in the direction of c' - n', where c' and n'
// are the bytes raised to at least 30; Ge scales the sum. Neighbours outside
// the plane are the nearest edge byte; every byte of a row is written (the
// last word's bytes past the row are padding).
//
// src and dst are the planes' buffers, width in bytes, strides in bytes. A
// group whose words have their left and right neighbour bytes inside the row
// takes them from the words beside; an edge group reads the bytes one by one
// with clamped columns, and clamps its ids onto the last word and row, whose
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

// Bytes -1 .. 4 of a row around word x: six values.
typedef struct {
    int m1, c0, c1, c2, c3, p4;
} Row6;

__attribute__((always_inline)) Row6 FromWords(__global const uchar* row, int x) {
    const uint left = ((__global const uint*)row)[x - 1];
    const uint centre = ((__global const uint*)row)[x];
    const uint right = ((__global const uint*)row)[x + 1];
    Row6 r;
    r.m1 = Byte(left, 3);
    r.c0 = Byte(centre, 0);
    r.c1 = Byte(centre, 1);
    r.c2 = Byte(centre, 2);
    r.c3 = Byte(centre, 3);
    r.p4 = Byte(right, 0);
    return r;
}

__attribute__((always_inline)) Row6 FromBytes(__global const uchar* row, int x, int width) {
    const int i = 4 * x;
    const int last = width - 1;
    Row6 r;
    r.m1 = row[clamp(i - 1, 0, last)];
    r.c0 = row[min(i, last)];
    r.c1 = row[min(i + 1, last)];
    r.c2 = row[min(i + 2, last)];
    r.c3 = row[min(i + 3, last)];
    r.p4 = row[min(i + 4, last)];
    return r;
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void EdgeEnhancement(__global const uchar* restrict src, __global uint* restrict dst, float Ge, int width, int height,
                     int strideSrc, int strideDst) {
    const int words = (width + 3) >> 2;
    const bool inside = (get_group_id(0) + 1) * get_local_size(0) <= words &&
                        (get_group_id(1) + 1) * get_local_size(1) <= height;
    const int x = min((int)get_global_id(0), inside ? INT_MAX : words - 1);
    const int y = min((int)get_global_id(1), inside ? INT_MAX : height - 1);
    __global const uchar* above = src + (size_t)max(y - 1, 0) * strideSrc;
    __global const uchar* centre = src + (size_t)y * strideSrc;
    __global const uchar* below = src + (size_t)min(y + 1, height - 1) * strideSrc;
    const int first = 4 * (int)(get_group_id(0) * get_local_size(0));
    Row6 a, b, c;
    if (first >= 4 && first + 4 * (int)get_local_size(0) < width) {
        a = FromWords(above, x);
        b = FromWords(centre, x);
        c = FromWords(below, x);
    } else {
        a = FromBytes(above, x, width);
        b = FromBytes(centre, x, width);
        c = FromBytes(below, x, width);
    }
    dst[(size_t)y * (strideDst >> 2) + x] =
        PixelProcessing(a.m1, a.c0, a.c1, b.m1, b.c0, b.c1, c.m1, c.c0, c.c1, Ge) |
        PixelProcessing(a.c0, a.c1, a.c2, b.c0, b.c1, b.c2, c.c0, c.c1, c.c2, Ge) << 8 |
        PixelProcessing(a.c1, a.c2, a.c3, b.c1, b.c2, b.c3, c.c1, c.c2, c.c3, Ge) << 16 |
        PixelProcessing(a.c2, a.c3, a.p4, b.c2, b.c3, b.p4, c.c2, c.c3, c.p4, Ge) << 24;
}
