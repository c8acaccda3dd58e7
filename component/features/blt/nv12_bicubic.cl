// Bicubic (or Lanczos, by its table) scaling of a luma rectangle in two passes. coefficients: rows
// of four weights, the horizontal table at rows 0..phases, the vertical one after it. positions, the
// host's table: for destination column x, words k * width + x (k = 0..3) are its four source
// columns, clamped into the plane and counted from the first column the vertical pass filters, and
// word 4 * width + x its phase, words 5, 6, 7 * width + x the load of its middle taps' ranges
// (a first range and two shifts); for destination row y, word rowsAt + y is the first of its four
// source rows and word rowsAt + rows + y its phase.

// The four horizontal weights of each destination column x of positions: weights[k * width + x].
__kernel void bltScaleWeights(__global const int* positions, int width, __global const float* coefficients,
                              __global float* weights) {
    const size_t x0 = blt_group_first(width), lx = get_local_id(0);
    __global const float* w = coefficients + 4 * (positions + 4 * width + x0)[lx];
    __global float* out = weights + x0;
    out[lx] = w[0];
    (out + width)[lx] = w[1];
    (out + 2 * width)[lx] = w[2];
    (out + 3 * width)[lx] = w[3];
}

// Destination row r, source column first + c: the four rows' sum, and the minimum (low byte) and
// maximum of the two middle rows' pixels. Rows of cols entries.
__kernel void nv12BicubicVertical(__global const uchar* src, int first, int cols, __global const int* positions,
                                  int rowsAt, int rows, __global const float* coefficients, uint phases,
                                  __global float* sums, __global ushort* ranges) {
    const size_t c0 = blt_group_first(cols), lc = get_local_id(0);
    const int r = get_global_id(1);
    const qor_desc luma = qor_load_desc(src);
    const int y = positions[rowsAt + r];
    const size_t x0 = (size_t)first + c0;
    __global const uchar* r0 = blt_clamped_row(luma, y) + x0;
    __global const uchar* r1 = blt_clamped_row(luma, y + 1) + x0;
    __global const uchar* r2 = blt_clamped_row(luma, y + 2) + x0;
    __global const uchar* r3 = blt_clamped_row(luma, y + 3) + x0;
    const size_t at = (size_t)r * cols + c0;
    (sums + at)[lc] =
        blt_column_sum(r0, r1, r2, r3, lc, coefficients + 4 * (phases + 1 + (uint)positions[rowsAt + rows + r]));
    (ranges + at)[lc] = (ushort)(min(r1[lc], r2[lc]) | max(r1[lc], r2[lc]) << 8);
}

// Destination pixel (x, y) of the rectangle at (dstLeft, dstTop) of size width x height: the row's
// vertical sums weighed horizontally (weights as bltScaleWeights leaves them), + 0.5, clamped to
// the range of its four nearest source pixels.
__kernel void nv12Bicubic(__global const float* sums, __global const ushort* ranges, int cols,
                          __global const int* positions, __global const float* weights, __global uchar* dst,
                          int dstPitch, int dstLeft, int dstTop, int width) {
    const size_t x0 = blt_group_first(width), lx = get_local_id(0);
    const int y = get_global_id(1);
    const size_t row = (size_t)y * cols;
    __global const int* p = positions + x0;
    const float v = blt_row_sum(sums + row, p, weights + x0, width, lx) + 0.5f;
    __global const int* r = p + 5 * width;
    const uint pair = *(__global const blt_unaligned_uint*)(ranges + row + r[lx]);
    const uint a = (pair >> (r + width)[lx]) & 0xFFFF, b = (pair >> (r + 2 * width)[lx]) & 0xFFFF;
    (dst + (size_t)(y + dstTop) * dstPitch + dstLeft + x0)[lx] =
        (uchar)clamp(v, (float)min(a & 0xFF, b & 0xFF), (float)max(a >> 8, b >> 8));
}
