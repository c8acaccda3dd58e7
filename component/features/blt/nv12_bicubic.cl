// Bicubic (or Lanczos, by its table) scaling of a luma rectangle. coefficients: rows of four
// weights, the horizontal table at rows 0..phases, the vertical one after it. positions, the host's
// table: for destination column x, words k * width + x (k = 0..3) are the shifts of its four source
// columns in the 32-bit word that word 5 * width + x, the first column of its window, begins, and
// word 4 * width + x its phase (in the run of pairs, the pairs' first columns' phases, then their
// second ones'); for destination row y, word rowsAt + y is the first of its four
// source rows and word rowsAt + rows + y its phase.

// The four horizontal weights of each phase word x of positions: weights[k * width + x].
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

// v (a weighed sum + 0.5) as a byte clamped to the range of the four nearest source pixels: a1, a2
// of the second source row, b1, b2 of the third.
static inline uchar blt_clamped_byte(float v, uint a1, uint a2, uint b1, uint b2) {
    const uint lo1 = min(a1, b1), lo2 = min(a2, b2), hi1 = max(a1, b1), hi2 = max(a2, b2);
    return (uchar)clamp(v, (float)min(lo1, lo2), (float)max(hi1, hi2));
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
    return blt_clamped_byte(v, (t1 >> s1) & 0xFF, (t1 >> s2) & 0xFF, (t2 >> s1) & 0xFF, (t2 >> s2) & 0xFF);
}

// The pixels x of [first, end) through their windows, in a loop the compiler vectorises.
static inline void blt_scale_span(__global const uchar* r0, __global const uchar* r1, __global const uchar* r2,
                                  __global const uchar* r3, __global const int* positions,
                                  __global const float* weights, int width, __global const float* wv,
                                  __global uchar* out, int first, int end) {
#pragma clang loop vectorize_width(16) interleave_count(1)
    for (int x = first; x < end; ++x) out[x] = blt_scaled_byte(r0, r1, r2, r3, positions, weights, width, x, wv);
}

// Pairs of destination pixels per work item at most (a span's).
#define BLT_RUN_PAIRS 128

// The byte of a destination column: the vertical sums v0..v3 of its taps through its horizontal
// weights w0..w3 at x, + 0.5, clamped to [lo, hi], as blt_scaled_byte makes it.
static inline uchar blt_run_byte(float v0, float v1, float v2, float v3, __global const float* w0,
                                 __global const float* w1, __global const float* w2, __global const float* w3,
                                 size_t x, uint lo, uint hi) {
    const float v = w0[x] * v0 + w1[x] * v1 + w2[x] * v2 + w3[x] * v3 + 0.5f;
    return (uchar)clamp(v, (float)lo, (float)hi);
}

// Pixels 2i and 2i + 1 (first <= i < end, at most BLT_RUN_PAIRS of them) of a run of pixel pairs
// (pairs in all) whose windows advance three source columns every two pixels: pixel 2i's window begins at
// column 3i of rows r0..r3, the next pixel's one column later, no tap clamped; out from the run's
// first pixel, weights from its first column with the pairs' first pixels' weights at i, their
// second ones' at pairs + i. The pairs' columns are summed vertically once each (blt_column_sum,
// the order blt_window_sum sums in) and their middle rows' ranges taken, in a loop over whole runs
// of bytes; the pixels then read them three columns a pair, which the compiler makes shuffles, not
// gathers. The sums are stored twice: a pair reads columns k .. k + 2 of one copy and k + 2 .. k + 4
// of the other, so that each copy's reads are whole groups of three (two columns of a group left
// out made the compiler gather them).
__attribute__((noinline, min_vector_width(512))) static void blt_scale_pairs(
    __global const uchar* restrict r0, __global const uchar* restrict r1, __global const uchar* restrict r2,
    __global const uchar* restrict r3, __global const float* restrict weights, int width, int pairs,
    __global const float* restrict wv, __global uchar* restrict out, size_t first, size_t end) {
    float sums[3 * BLT_RUN_PAIRS + 2], later[3 * BLT_RUN_PAIRS + 2];
    uint lows[3 * BLT_RUN_PAIRS + 2], highs[3 * BLT_RUN_PAIRS + 2];
    const size_t c0 = 3 * first, columns = 3 * (end - first) + 2;
#pragma clang loop vectorize(assume_safety) vectorize_width(16) interleave_count(1)
    for (size_t k = 0; k < columns; ++k) {
        const size_t c = c0 + k;
        sums[k] = later[k] = blt_column_sum(r0, r1, r2, r3, c, wv);
        lows[k] = min(r1[c], r2[c]);
        highs[k] = max(r1[c], r2[c]);
    }
    __global const float* restrict w1 = weights + width;
    __global const float* restrict w2 = w1 + width;
    __global const float* restrict w3 = w2 + width;
#pragma clang loop vectorize(assume_safety) vectorize_width(16) interleave_count(1)
    for (size_t j = 0; j < end - first; ++j) {
        const size_t k = 3 * j, i = first + j, n = i + pairs;
        const float v1 = sums[k + 1], v3 = later[k + 3];
        const uint m = lows[k + 2], h = highs[k + 2];
        out[2 * i] = blt_run_byte(sums[k], v1, sums[k + 2], v3, weights, w1, w2, w3, i, min(lows[k + 1], m),
                                  max(highs[k + 1], h));
        out[2 * i + 1] = blt_run_byte(v1, later[k + 2], v3, later[k + 4], weights, w1, w2, w3, n,
                                      min(m, lows[k + 3]), max(h, highs[k + 3]));
    }
}

// The destination pixels [first, end) of row y of the rectangle at (dstLeft, dstTop) of width columns
// (nv12Bicubic's arguments).
static inline void blt_luma_span(__global const uchar* restrict src, __global const int* restrict positions,
                                 int rowsAt, int rows, __global const float* restrict coefficients, uint phases,
                                 __global const float* restrict weights, __global uchar* restrict dst, int dstPitch,
                                 int dstLeft, int dstTop, int width, int runFirst, int runPairs, int runLeft, int y,
                                 int first, int end) {
    const qor_desc luma = qor_load_desc(src);
    const int top = positions[rowsAt + y];
    __global const uchar* r0 = blt_clamped_row(luma, top);
    __global const uchar* r1 = blt_clamped_row(luma, top + 1);
    __global const uchar* r2 = blt_clamped_row(luma, top + 2);
    __global const uchar* r3 = blt_clamped_row(luma, top + 3);
    __global const float* wv = coefficients + 4 * (phases + 1 + (uint)positions[rowsAt + rows + y]);
    __global uchar* out = dst + (size_t)(y + dstTop) * dstPitch + dstLeft;
    // The run's pairs whose first column lies in the span (the second may be the next span's first
    // column); the span's columns before and after the run through their windows (the run's
    // weights are laid out for the pairs).
    const int pairsFirst = clamp((first - runFirst + 1) >> 1, 0, runPairs);
    const int pairsEnd = clamp((end - runFirst + 1) >> 1, pairsFirst, runPairs);
    const int headEnd = clamp(runFirst, first, end);
    const int tailFirst = clamp(runFirst + 2 * runPairs, headEnd, end);
    blt_scale_span(r0, r1, r2, r3, positions, weights, width, wv, out, first, headEnd);
    blt_scale_pairs(r0 + runLeft, r1 + runLeft, r2 + runLeft, r3 + runLeft, weights + runFirst, width, runPairs,
                    wv, out + runFirst, pairsFirst, pairsEnd);
    blt_scale_span(r0, r1, r2, r3, positions, weights, width, wv, out, tailFirst, end);
}

// The destination pixels of the rectangle at (dstLeft, dstTop) of size width x height, a span of
// span columns of row y per work item (fewer at the row's end) in loops of their own that the
// compiler vectorises: one pixel per item left its work-item loop scalar (the pixel's four taps were
// packed in pairs first). The runPairs pixel pairs from column runFirst on, whose windows begin at
// column runLeft and advance as blt_scale_pairs takes them, go through blt_scale_pairs; span is at
// most 2 * BLT_RUN_PAIRS. The pointers are restrict so that the loops' loads need no check against
// the byte stores.
__kernel void nv12Bicubic(__global const uchar* restrict src, __global const int* restrict positions, int rowsAt,
                          int rows, __global const float* restrict coefficients, uint phases,
                          __global const float* restrict weights, __global uchar* restrict dst, int dstPitch,
                          int dstLeft, int dstTop, int width, int span, int runFirst, int runPairs, int runLeft) {
    const int first = (int)get_global_id(0) * span;
    blt_luma_span(src, positions, rowsAt, rows, coefficients, phases, weights, dst, dstPitch, dstLeft, dstTop, width,
                  runFirst, runPairs, runLeft, get_global_id(1), first, min(first + span, width));
}

// nv12Bicubic, and in the same launch the chroma plane's table form with a run of quads
// (CopyBltTableRun's arguments from uvSrc on, uvSpan columns per work item, uvItems of them a row):
// rows from rows on are the chroma's, each of their work items one span of a chroma row.
__kernel void nv12BicubicWithChroma(
    __global const uchar* restrict src, __global const int* restrict positions, int rowsAt, int rows,
    __global const float* restrict coefficients, uint phases, __global const float* restrict weights,
    __global uchar* restrict dst, int dstPitch, int dstLeft, int dstTop, int width, int span, int runFirst,
    int runPairs, int runLeft, __global const uchar* restrict uvSrc, __global uchar* restrict uvDst, int uvHeight,
    int uvPitch, float m1, float rs11, __global const int* restrict columns, int uvLeft, int uvTop, int uvWidth,
    int uvSpan, int uvItems, int uvRows, int uvRunFirst, int uvRunQuads, int uvRunLeft) {
    const int y = get_global_id(1);
    if (y < rows) {
        const int first = (int)get_global_id(0) * span;
        blt_luma_span(src, positions, rowsAt, rows, coefficients, phases, weights, dst, dstPitch, dstLeft, dstTop,
                      width, runFirst, runPairs, runLeft, y, first, min(first + span, width));
        return;
    }
    const int item = (y - rows) * (int)get_global_size(0) + (int)get_global_id(0);
    const int row = item / uvItems, first = item % uvItems * uvSpan;
    if (row < uvRows)
        blt_chroma_run_span(uvSrc, uvDst, uvHeight, uvPitch, m1, rs11, columns, uvLeft, uvTop + row, uvWidth,
                            uvRunFirst, uvRunQuads, uvRunLeft, first, min(first + uvSpan, uvWidth));
}
