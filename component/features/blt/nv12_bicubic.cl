// Bicubic (or Lanczos, by its table) scaling of a luma rectangle in two passes, one pixel per work
// item. coefficients: rows of four weights, the horizontal table at rows 0..phases, the vertical one
// after it. positions: the host's table; for destination column x, word x is the first of its four
// source columns (relative to the first column the vertical pass filters) and word columns + x its
// phase; for destination row y, word rowsAt + y is the first of its four source rows and word
// rowsAt + rows + y its phase, the rows padded to the vertical pass's groups.

// Destination row r, source column first + c: the four rows' sum at that column, and in ranges the
// minimum (low byte) and maximum of the two middle rows' pixels at columns first + c - 1 and
// first + c, each clamped into the plane (the range of destination columns whose four source
// columns start at first + c - 2). Rows of pitch entries; the items cover whole rows.
__kernel __attribute__((reqd_work_group_size(64, 4, 1)))
void nv12BicubicVertical(__global const uchar* src, int srcWidth, int first, int pitch,
                         __global const int* positions, int rowsAt, int rows, __global const float* coefficients,
                         uint phases, __global float* sums, __global ushort* ranges) {
    const int c = get_global_id(0), r = get_global_id(1);
    const qor_desc luma = qor_load_desc(src);
    const int y = positions[rowsAt + r];
    const uint phase = (uint)positions[rowsAt + rows + r];
    __global const uchar* r0 = blt_clamped_row(luma, y);
    __global const uchar* r1 = blt_clamped_row(luma, y + 1);
    __global const uchar* r2 = blt_clamped_row(luma, y + 2);
    __global const uchar* r3 = blt_clamped_row(luma, y + 3);
    const int x = min(first + c, srcWidth - 1), left = clamp(first + c - 1, 0, srcWidth - 1);
    const size_t at = (size_t)r * pitch + c;
    sums[at] = blt_column_sum(r0, r1, r2, r3, x, coefficients + 4 * (phases + 1 + phase));
    const uint lo = min(min(r1[left], r2[left]), min(r1[x], r2[x]));
    const uint hi = max(max(r1[left], r2[left]), max(r1[x], r2[x]));
    ranges[at] = (ushort)(lo | hi << 8);
}

// Destination pixel (x, y) of the rectangle at (dstLeft, dstTop) of size width x height: the four
// sums of its row weighed horizontally, + 0.5, clamped to the range of its four nearest pixels.
// cols: the source columns the vertical pass filtered.
__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void nv12Bicubic(__global const float* sums, __global const ushort* ranges, int pitch, int cols,
                 __global const int* positions, __global const float* coefficients, __global uchar* dst,
                 int dstPitch, int dstLeft, int dstTop, int width, int height) {
    const int x = get_global_id(0), y = get_global_id(1);
    if (!blt_group_inside(width, height) && (x >= width || y >= height)) return;
    const int first = positions[x];
    __global const float* w = coefficients + 4 * positions[width + x];
    __global const float* s = sums + (size_t)y * pitch;
    const float v = w[0] * s[clamp(first, 0, cols - 1)] + w[1] * s[clamp(first + 1, 0, cols - 1)] +
                    w[2] * s[clamp(first + 2, 0, cols - 1)] + w[3] * s[clamp(first + 3, 0, cols - 1)] + 0.5f;
    const uint range = ranges[(size_t)y * pitch + clamp(first + 2, 0, cols)];
    dst[(size_t)(y + dstTop) * dstPitch + dstLeft + x] = (uchar)clamp(v, (float)(range & 0xFF), (float)(range >> 8));
}
