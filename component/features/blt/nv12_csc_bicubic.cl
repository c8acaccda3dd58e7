// NV12 to BGRA with bicubic (or Lanczos, by its table) luma scaling, bilinear chroma and colour
// conversion, one destination pixel per work item, over the destination pixels at (left, top) of
// size width x rows that the rectangle writes. coefficients: rows of four weights, the horizontal
// table at rows 0..phases, the vertical one after it. Unrotated maps run over the host's positions
// table: for destination column x, words k * width + x (k = 0..3) are the shifts of its four source
// columns in the 32-bit word that word 5 * width + x, the first column of its window, begins, word
// 4 * width + x its phase, words k * width + x (k = 6..9) its chroma texel pair (first texel, the
// shifts of its two texels, the weight of the second); for destination row y, word rowsAt + y is its
// normalised source row and word rowsAt + rows + y its chroma row (both before the allocated rows'
// factor).

// The first of the chroma column words.
#define BLT_CHROMA_COLUMNS 6

// Luma sum s (0..255 before clamping) and chroma (u, v) as a BGRA word, through the gamma stage
// when gammaStage.
__attribute__((always_inline)) static inline uint blt_converted(float s, float u, float v,
                                                                __global const float* matrix, bool gammaStage,
                                                                float gamma) {
    float b, g, r;
    blt_yuv_to_bgr(clamp(s, 0.0f, 255.0f) / 255.0f, u, v, matrix, &b, &g, &r);
    return gammaStage ? blt_gamma_word(b, g, r, gamma) : blt_bgra_word(b, g, r);
}

// The vertical table's row for the source row coordinate p (luma pixels).
static inline __global const float* blt_vertical_weights(__global const float* coefficients, uint phases, float p,
                                                         int p0) {
    return coefficients + 4 * (phases + 1 + min((uint)((float)phases * (p - (float)p0)), phases));
}

// Chroma (u, v) of destination pixel x0 + lx of row y, bilinear between two rows as a linear
// sampler with clamped edges reads it (rows from word rowsAt + rows + y of positions).
static inline void blt_bicubic_chroma(__global const uchar* srcUV, int srcUVHeight, int srcUVRows,
                                      __global const int* positions, int width, int rowsAt, int rows, int y,
                                      size_t x0, size_t lx, float* u, float* v) {
    const qor_desc chroma = qor_load_desc(srcUV);
    const float factorUV = blt_rows_factor(srcUV, srcUVHeight, srcUVRows, 2);
    const float t = as_float(positions[rowsAt + rows + y]) * factorUV * (float)chroma.height - 0.5f;
    const float f = qor_floor(t), b = t - f;
    const int j = (int)f;
    __global const uchar* u0 = qor__row_d(chroma, clamp(j, 0, chroma.height - 1));
    __global const uchar* u1 = qor__row_d(chroma, clamp(j + 1, 0, chroma.height - 1));
    __global const int* p = positions + BLT_CHROMA_COLUMNS * width + x0;
    blt_pair_chroma(u0, u1, p[lx], (uint)(p + width)[lx], (uint)(p + 2 * width)[lx], as_float((p + 3 * width)[lx]), b,
                    u, v);
}

// Destination pixel (x, y): its columns' vertical sums weighed horizontally (weights as
// bltScaleWeights leaves them) with its chroma, through the colour stage.
__attribute__((always_inline)) static inline void blt_converted_pixel(
    __global const uchar* restrict srcY, int srcHeight, int srcYRows, __global const int* restrict positions,
    __global const float* restrict coefficients, uint phases, __global const float* restrict weights,
    __global const uchar* restrict srcUV, int srcUVHeight, int srcUVRows, int rowsAt, int rows,
    __global uchar* restrict dst, int dstPitch, int left, int top, int width, __global const float* restrict matrix,
    bool gammaStage, float gamma) {
    const size_t x0 = blt_group_first(width), lx = get_local_id(0);
    const int y = get_global_id(1);
    const qor_desc luma = qor_load_desc(srcY);
    const float factorY = blt_rows_factor(srcY, srcHeight, srcYRows, 1);
    const float p = as_float(positions[rowsAt + y]) * factorY * (float)srcHeight + 0.000061f;
    const int y0 = (int)qor_floor(p);
    const float sum = blt_window_pixel(blt_clamped_row(luma, y0 - 1), blt_clamped_row(luma, y0),
                                       blt_clamped_row(luma, y0 + 1), blt_clamped_row(luma, y0 + 2), positions + x0,
                                       weights + x0, width, lx, blt_vertical_weights(coefficients, phases, p, y0));
    float u, v;
    blt_bicubic_chroma(srcUV, srcUVHeight, srcUVRows, positions, width, rowsAt, rows, y, x0, lx, &u, &v);
    ((__global uint*)blt_image_row(dst, top + y, dstPitch) + left + x0)[lx] =
        blt_converted(sum, u, v, matrix, gammaStage, gamma);
}

// The pointers are restrict so that the row's entries load once per group, not once per item
// behind the stores.
__kernel void NV12CSCBicubic(__global const uchar* restrict srcY, int srcHeight, int srcYRows,
                             __global const int* restrict positions, __global const float* restrict coefficients,
                             uint phases, __global const float* restrict weights, __global const uchar* restrict srcUV,
                             int srcUVHeight, int srcUVRows, int rowsAt, int rows, __global uchar* restrict dst,
                             int dstPitch, int left, int top, int width, __global const float* restrict matrix,
                             float gamma) {
    blt_converted_pixel(srcY, srcHeight, srcYRows, positions, coefficients, phases, weights, srcUV, srcUVHeight,
                        srcUVRows, rowsAt, rows, dst, dstPitch, left, top, width, matrix, true, gamma);
}

// NV12CSCBicubic with gamma 1, without the gamma stage.
__kernel void NV12CSCBicubicNoGamma(__global const uchar* restrict srcY, int srcHeight, int srcYRows,
                                    __global const int* restrict positions,
                                    __global const float* restrict coefficients, uint phases,
                                    __global const float* restrict weights, __global const uchar* restrict srcUV,
                                    int srcUVHeight, int srcUVRows, int rowsAt, int rows,
                                    __global uchar* restrict dst, int dstPitch, int left, int top, int width,
                                    __global const float* restrict matrix) {
    blt_converted_pixel(srcY, srcHeight, srcYRows, positions, coefficients, phases, weights, srcUV, srcUVHeight,
                        srcUVRows, rowsAt, rows, dst, dstPitch, left, top, width, matrix, false, 1.0f);
}

// A rotated map, not separable in destination rows and columns: each pixel maps its position with
// (myx, myy) + rs (dx, dy) and filters its 4x4 neighbourhood itself.
__kernel void NV12CSCBicubicRotated(__global const uchar* srcY, __global const uchar* srcUV, int srcWidth,
                                    int srcHeight, __global uchar* dst, int dstWidth, int dstHeight, int srcYHeight,
                                    int srcYRows, int srcUVHeight, int srcUVRows, int dstPitch, float myx, float myy,
                                    float rs00, float rs01, float rs10, float rs11, int left, int top, int width,
                                    __global const float* matrix, __global const float* coefficients, float gamma,
                                    uint phases) {
    const int x = (int)(blt_group_first(width) + get_local_id(0)), y = get_global_id(1);
    const float factorY = blt_rows_factor(srcY, srcYHeight, srcYRows, 1);
    const float factorUV = blt_rows_factor(srcUV, srcUVHeight, srcUVRows, 2);
    const qor_desc luma = qor_load_desc(srcY);

    const float dx = (float)(left + x) / (float)dstWidth, dy = (float)(top + y) / (float)dstHeight;
    const float sx = myx + rs00 * dx + rs01 * dy, sy = myy + rs10 * dx + rs11 * dy;
    const float2 c = (float2)(sx + 0.5f / (float)(srcWidth / 2), (sy + 0.5f / (float)(srcHeight / 2)) * factorUV);
    const float2 uv = qor_read_rg_un8_d(qor_load_desc(srcUV), BLT_LINEAR_SAMPLER, c);

    // floor: pixels left of or above the source give fractions in [0, 1) too.
    const float px = sx * (float)srcWidth + 0.000061f, py = sy * factorY * (float)srcHeight + 0.000061f;
    const int px0 = (int)qor_floor(px), py0 = (int)qor_floor(py);
    __global const float* wv = blt_vertical_weights(coefficients, phases, py, py0);
    __global const float* wh = coefficients + 4 * min((uint)((float)phases * (px - (float)px0)), phases);
    __global const uchar* r0 = blt_clamped_row(luma, py0 - 1);
    __global const uchar* r1 = blt_clamped_row(luma, py0);
    __global const uchar* r2 = blt_clamped_row(luma, py0 + 1);
    __global const uchar* r3 = blt_clamped_row(luma, py0 + 2);
    const float sum = wh[0] * blt_column_sum(r0, r1, r2, r3, blt_luma_offset(luma, srcWidth, px0 - 1), wv) +
                      wh[1] * blt_column_sum(r0, r1, r2, r3, blt_luma_offset(luma, srcWidth, px0), wv) +
                      wh[2] * blt_column_sum(r0, r1, r2, r3, blt_luma_offset(luma, srcWidth, px0 + 1), wv) +
                      wh[3] * blt_column_sum(r0, r1, r2, r3, blt_luma_offset(luma, srcWidth, px0 + 2), wv);
    ((__global uint*)blt_image_row(dst, top + y, dstPitch))[left + x] =
        blt_converted(sum, uv.x, uv.y, matrix, gamma != 1.0f, gamma);
}
