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

// The byte of destination column x from source rows r0..r3: its columns' vertical sums (weights wv)
// weighed horizontally (weights as bltScaleWeights leaves them), + 0.5, clamped to the range of its
// four nearest source pixels.
static inline uchar blt_scaled_byte(__global const uchar* r0, __global const uchar* r1, __global const uchar* r2,
                                    __global const uchar* r3, __global const int* positions,
                                    __global const float* weights, int width, size_t x, __global const float* wv) {
    const float v = blt_window_pixel(r0, r1, r2, r3, positions, weights, width, x, wv) + 0.5f;
    const int at = (positions + 5 * width)[x];
    const uint t1 = blt_window(r1, at), t2 = blt_window(r2, at);
    const uint s1 = (uint)(positions + width)[x], s2 = (uint)(positions + 2 * width)[x];
    const uint a1 = (t1 >> s1) & 0xFF, a2 = (t1 >> s2) & 0xFF, b1 = (t2 >> s1) & 0xFF, b2 = (t2 >> s2) & 0xFF;
    const uint lo1 = min(a1, b1), lo2 = min(a2, b2), hi1 = max(a1, b1), hi2 = max(a2, b2);
    return (uchar)clamp(v, (float)min(lo1, lo2), (float)max(hi1, hi2));
}

// The destination pixels of the rectangle at (dstLeft, dstTop) of size width x height, a span of
// span columns of row y per work item (fewer at the row's end) in a loop of its own that
// the compiler vectorises: one pixel per item left its work-item loop scalar (the pixel's four taps
// were packed in pairs first). The pointers are restrict so that the loop's loads need no check
// against the byte stores.
__kernel void nv12Bicubic(__global const uchar* restrict src, __global const int* restrict positions, int rowsAt,
                          int rows, __global const float* restrict coefficients, uint phases,
                          __global const float* restrict weights, __global uchar* restrict dst, int dstPitch,
                          int dstLeft, int dstTop, int width, int span) {
    const int first = (int)get_global_id(0) * span, end = min(first + span, width);
    const int y = get_global_id(1);
    const qor_desc luma = qor_load_desc(src);
    const int top = positions[rowsAt + y];
    __global const uchar* r0 = blt_clamped_row(luma, top);
    __global const uchar* r1 = blt_clamped_row(luma, top + 1);
    __global const uchar* r2 = blt_clamped_row(luma, top + 2);
    __global const uchar* r3 = blt_clamped_row(luma, top + 3);
    __global const float* wv = coefficients + 4 * (phases + 1 + (uint)positions[rowsAt + rows + y]);
    __global uchar* out = dst + (size_t)(y + dstTop) * dstPitch + dstLeft;
#pragma clang loop vectorize_width(16) interleave_count(1)
    for (int x = first; x < end; ++x) out[x] = blt_scaled_byte(r0, r1, r2, r3, positions, weights, width, x, wv);
}
