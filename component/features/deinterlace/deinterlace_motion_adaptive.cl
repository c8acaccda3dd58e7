// Helpers of the motion-adaptive programs (compiled in front of each).
// Arguments: 0 out (the output plane), 1 tmp (the temporary motion map as a
// buffer), 2 tmp's pitch in bytes, 3 isOdd, 4 width (the output row in
// bytes), 5 height (output rows), 6 prev, 7 curr, 8 next (field planes),
// 9 map (the motion map). Work item (x, r) handles byte x of field row r:
// the current field's row r goes to output row 2r + isOdd, the missing row is
// 2r + 1 - isOdd. One byte per work item, not a word: PoCL packs the four
// bytes of a word into short vectors, and then does not vectorise the loop
// over work items. The output row 2B + isOdd of field row B next to the
// missing row is derived from B for the same reason (the two clamps pack).

#pragma OPENCL EXTENSION cl_khr_fp64 : enable

#define MA_BIAS 6.12745e-5f

// Byte x of row row as a value: c * (1 / 255) in double precision rounded to
// float, which for every byte c is c / 255.0f. PoCL packs pairs of divisions
// into short vectors, and then does not vectorise the loop over work items.
__attribute__((always_inline)) float ma_value(__global const uchar* img, int row, int x) {
    return (float)((double)qor_row(img, row)[x] * (1.0 / 255.0));
}

// The larger and the smaller of two values (PoCL does not vectorise fmax and fmin).
__attribute__((always_inline)) float ma_max(float a, float b) { return a < b ? b : a; }
__attribute__((always_inline)) float ma_min(float a, float b) { return b < a ? b : a; }

// The work item's byte x and field row r; items past the last row take that
// row. A group past the row's end moves back to end on it, so that its bytes
// stay consecutive (the bytes it shares with the group before get the same
// values again); in a row narrower than a group, the items before the row's
// start take its first byte.
__attribute__((always_inline)) void ma_position(int width, int rows, int* x, int* r) {
    const int past = max(0, (int)((get_group_id(0) + 1) * get_local_size(0)) - width);
    *x = max((int)get_global_id(0) - past, 0);
    *r = min((int)get_global_id(1), rows - 1);
}

// Field row B next to the missing row; its output row 2B + isOdd indexes the map.
__attribute__((always_inline)) int ma_row_b(int r, int rows, int isOdd) {
    return isOdd ? max(r - 1, 0) : min(r + 1, rows - 1);
}

// The values that every unit reads at byte x: a and b of the current field
// (rows r and B), prev and next (row r), and of the map m2 (the missing row),
// m1 (the current field's row) and m1Other (B's row).
__attribute__((always_inline)) void ma_load(__global const uchar* prev, __global const uchar* curr,
                                            __global const uchar* next, __global const uchar* map, int x, int r,
                                            int rows, int isOdd, float* a, float* b, float* p, float* n, float* m1,
                                            float* m1Other, float* m2) {
    const int rowB = ma_row_b(r, rows, isOdd);
    *a = ma_value(curr, r, x);
    *b = ma_value(curr, rowB, x);
    *p = ma_value(prev, r, x);
    *n = ma_value(next, r, x);
    *m2 = ma_value(map, 2 * r + 1 - isOdd, x);
    *m1 = ma_value(map, 2 * r + isOdd, x);
    *m1Other = ma_value(map, 2 * rowB + isOdd, x);
}

// A result as the byte written: v reduced to half precision by truncation (0
// below 2^-14, else the 13 low mantissa bits cleared), then round(255 v)
// limited to 0..255 (255 v is exact and adding 0.5 rounds nothing).
__attribute__((always_inline)) uchar ma_code(float v) {
    const uint bits = as_uint(v);
    const float h = as_float((bits & 0x7FFFFFFFu) < 0x38800000u ? 0u : bits & 0xFFFFE000u);
    return (uchar)clamp((int)(255.0f * h + 0.5f), 0, 255);
}

// out0 to the missing row, out1 = a to the current field's row (the code of a
// byte's own value is that byte), out2 to tmp.
__attribute__((always_inline)) void ma_write(__global uchar* out, __global uchar* tmp, int tmpPitch,
                                             __global const uchar* curr, int x, int r, int isOdd, float out0,
                                             float out2) {
    const int missing = 2 * r + 1 - isOdd;
    qor_row(out, missing)[x] = ma_code(out0);
    qor_row(out, 2 * r + isOdd)[x] = qor_row(curr, r)[x];
    tmp[missing * tmpPitch + x] = ma_code(out2);
}
