// Bicubic (or Lanczos, by its table) scaling of a luma rectangle. coefficients: rows of four
// weights, the horizontal table at rows 0..phases, the vertical one after it. positions, the host's
// table: for destination column x, words k * width + x (k = 0..3) are the shifts of its four source
// columns in the 32-bit word that word 5 * width + x, the first column of its window, begins, and
// word 4 * width + x its phase; for destination row y, word rowsAt + y is the first of its four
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

// Destination pixel (x, y) of the rectangle at (dstLeft, dstTop) of size width x height: its
// columns' vertical sums weighed horizontally (weights as bltScaleWeights leaves them), + 0.5,
// clamped to the range of its four nearest source pixels. The pointers are restrict so that the
// row's entries load once per group, not once per item behind the byte stores.
__kernel void nv12Bicubic(__global const uchar* restrict src, __global const int* restrict positions, int rowsAt,
                          int rows, __global const float* restrict coefficients, uint phases,
                          __global const float* restrict weights, __global uchar* restrict dst, int dstPitch,
                          int dstLeft, int dstTop, int width) {
    const size_t x0 = blt_group_first(width), lx = get_local_id(0);
    const int y = get_global_id(1);
    const qor_desc luma = qor_load_desc(src);
    const int top = positions[rowsAt + y];
    __global const uchar* r0 = blt_clamped_row(luma, top);
    __global const uchar* r1 = blt_clamped_row(luma, top + 1);
    __global const uchar* r2 = blt_clamped_row(luma, top + 2);
    __global const uchar* r3 = blt_clamped_row(luma, top + 3);
    __global const int* p = positions + x0;
    const int at = (p + 5 * width)[lx];
    (dst + (size_t)(y + dstTop) * dstPitch + dstLeft + x0)[lx] =
        (uchar)blt_window_value_clamped(blt_window(r0, at), blt_window(r1, at), blt_window(r2, at), blt_window(r3, at), p,
                        weights + x0, width, lx, coefficients + 4 * (phases + 1 + (uint)positions[rowsAt + rows + y]));
}

// nv12Bicubic for two destination rows per work item, y = 2 * get_global_id(1) and the next (the
// last row again past the end), whose first source rows are 0 to 2 apart: the second's four source
// rows are among the first's and the two after them, so six rows' windows serve both.
__kernel void nv12BicubicRowPairs(__global const uchar* restrict src, __global const int* restrict positions,
                                  int rowsAt, int rows, __global const float* restrict coefficients, uint phases,
                                  __global const float* restrict weights, __global uchar* restrict dst,
                                  int dstPitch, int dstLeft, int dstTop, int width) {
    const size_t x0 = blt_group_first(width), lx = get_local_id(0);
    const int ya = 2 * (int)get_global_id(1), yb = min(ya + 1, rows - 1);
    const qor_desc luma = qor_load_desc(src);
    const int top = positions[rowsAt + ya];
    // All ones where the second row's source rows start one (two) after the first's.
    const uint d = (uint)(positions[rowsAt + yb] - top), one = 0u - (d & 1u), two = 0u - (d >> 1);
    __global const int* p = positions + x0;
    const int at = (p + 5 * width)[lx];
    const uint w0 = blt_window(blt_clamped_row(luma, top), at), w1 = blt_window(blt_clamped_row(luma, top + 1), at);
    const uint w2 = blt_window(blt_clamped_row(luma, top + 2), at), w3 = blt_window(blt_clamped_row(luma, top + 3), at);
    const uint w4 = blt_window(blt_clamped_row(luma, top + 4), at), w5 = blt_window(blt_clamped_row(luma, top + 5), at);
    __global const float* cv = coefficients + 4 * (phases + 1);
    const float first = blt_window_value_clamped(w0, w1, w2, w3, p, weights + x0, width, lx, cv + 4 * positions[rowsAt + rows + ya]);
    (dst + (size_t)(ya + dstTop) * dstPitch + dstLeft + x0)[lx] = (uchar)first;
    // Zero (the clamped value is never negative), but it makes the second pixel wait for the first,
    // so that PoCL does not pack the two into short vectors.
    const uint zero = as_uint(first) >> 31;
    const uint b0 = (w2 & two) | (((w1 & one) | (w0 & ~one)) & ~two) | zero;
    const uint b1 = (w3 & two) | (((w2 & one) | (w1 & ~one)) & ~two);
    const uint b2 = (w4 & two) | (((w3 & one) | (w2 & ~one)) & ~two);
    const uint b3 = (w5 & two) | (((w4 & one) | (w3 & ~one)) & ~two);
    (dst + (size_t)(yb + dstTop) * dstPitch + dstLeft + x0)[lx] =
        (uchar)blt_window_value_clamped(b0, b1, b2, b3, p, weights + x0, width, lx, cv + 4 * positions[rowsAt + rows + yb]);
}
