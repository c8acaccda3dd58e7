// Helpers of the motion-adaptive programs (compiled in front of each).
// Arguments: 0 out (the output plane), 1 tmp (the temporary motion map as a
// buffer), 2 tmp's pitch in bytes, 3 isOdd, 4 width (the output row in
// bytes), 5 height (output rows), 6 prev, 7 curr, 8 next (field planes),
// 9 map (the motion map), 10 out's pitch in bytes (out's own rows are
// addressed with it: read from out's header, which out's stores might change
// as far as the compiler knows, it would make every store a scatter). Work item (x, r) handles byte x of field row r:
// the current field's row r goes to output row 2r + isOdd, the missing row is
// 2r + 1 - isOdd. One byte per work item, not a word: PoCL packs the four
// bytes of a word into short vectors, and then does not vectorise the loop
// over work items. The output row 2B + isOdd of field row B next to the
// missing row is derived from B for the same reason (the two clamps pack).

#pragma OPENCL EXTENSION cl_khr_fp64 : enable

#define MA_BIAS 6.12745e-5f

// A work item's column: the byte x0 + lx of a row, x0 its group's first byte
// (the same for all its items) and lx = get_local_id(0). Rows are indexed
// from x0 by lx: a column of the item's own (an int from get_global_id,
// clamped or not) makes PoCL gather every byte one lane at a time.
typedef struct {
    size_t x0;
    size_t lx;
} MaColumn;

__attribute__((always_inline)) __global uchar* ma_at(__global const uchar* img, int row, MaColumn c) {
    return qor_row(img, row) + c.x0;
}

// The column's byte of row row as a value: c * (1 / 255) in double precision
// rounded to float, which for every byte c is c / 255.0f. PoCL packs pairs of
// divisions into short vectors, and then does not vectorise the loop over
// work items.
__attribute__((always_inline)) float ma_value(__global const uchar* img, int row, MaColumn c) {
    return (float)((double)ma_at(img, row, c)[c.lx] * (1.0 / 255.0));
}

// The larger and the smaller of two values (PoCL does not vectorise fmax and fmin).
__attribute__((always_inline)) float ma_max(float a, float b) { return a < b ? b : a; }
__attribute__((always_inline)) float ma_min(float a, float b) { return b < a ? b : a; }

// The work item's column and field row r; items past the last row take that
// row. A group past the row's end moves back to end on it, so that its bytes
// stay consecutive (the bytes it shares with the group before get the same
// values again). In a row narrower than a group the items past its end read
// and write the row's padding (a pitch is a multiple of 64 bytes), since
// clamping or guarding their columns keeps PoCL from vectorising.
__attribute__((always_inline)) void ma_position(int width, int rows, MaColumn* c, int* r) {
    const int size = (int)get_local_size(0);
    const int first = (int)get_group_id(0) * size;
    c->x0 = (size_t)(width >= size ? min(first, width - size) : 0);
    c->lx = get_local_id(0);
    *r = min((int)get_global_id(1), rows - 1);
}

// Field row B next to the missing row; its output row 2B + isOdd indexes the map.
__attribute__((always_inline)) int ma_row_b(int r, int rows, int isOdd) {
    return isOdd ? max(r - 1, 0) : min(r + 1, rows - 1);
}

// The values that every unit reads at the column: a and b of the current
// field (rows r and B), prev and next (row r), and of the map m2 (the missing
// row), m1 (the current field's row) and m1Other (B's row).
__attribute__((always_inline)) void ma_load(__global const uchar* prev, __global const uchar* curr,
                                            __global const uchar* next, __global const uchar* map, MaColumn c, int r,
                                            int rows, int isOdd, float* a, float* b, float* p, float* n, float* m1,
                                            float* m1Other, float* m2) {
    const int rowB = ma_row_b(r, rows, isOdd);
    *a = ma_value(curr, r, c);
    *b = ma_value(curr, rowB, c);
    *p = ma_value(prev, r, c);
    *n = ma_value(next, r, c);
    *m2 = ma_value(map, 2 * r + 1 - isOdd, c);
    *m1 = ma_value(map, 2 * r + isOdd, c);
    *m1Other = ma_value(map, 2 * rowB + isOdd, c);
}

// A result as the byte written: v reduced to half precision by truncation (0
// below 2^-14, else the 13 low mantissa bits cleared), then round(255 v)
// limited to 0..255 (255 v is exact and adding 0.5 rounds nothing).
__attribute__((always_inline)) uchar ma_code(float v) {
    const uint bits = as_uint(v);
    const float h = as_float((bits & 0x7FFFFFFFu) < 0x38800000u ? 0u : bits & 0xFFFFE000u);
    return (uchar)clamp((int)(255.0f * h + 0.5f), 0, 255);
}

// Byte c of row row of a plane of pitch bytes (qor_row of row 0 reads no header).
__attribute__((always_inline)) __global uchar* ma_out(__global uchar* out, int pitch, int row, MaColumn c) {
    return qor_row(out, 0) + (size_t)row * pitch + c.x0 + c.lx;
}

// out0 to the missing row, out1 = a to the current field's row (the code of a
// byte's own value is that byte), out2 to tmp.
__attribute__((always_inline)) void ma_write(__global uchar* out, int outPitch, __global uchar* tmp, int tmpPitch,
                                             __global const uchar* curr, MaColumn c, int r, int isOdd, float out0,
                                             float out2) {
    const int missing = 2 * r + 1 - isOdd;
    const uchar a = ma_at(curr, r, c)[c.lx];
    *ma_out(out, outPitch, missing, c) = ma_code(out0);
    *ma_out(out, outPitch, 2 * r + isOdd, c) = a;
    (tmp + (size_t)missing * tmpPitch + c.x0)[c.lx] = ma_code(out2);
}
