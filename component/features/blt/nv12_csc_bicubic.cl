// NV12 to BGRA with bicubic (or Lanczos, by its table) luma scaling, bilinear chroma and colour
// conversion, one destination pixel per work item, over the destination pixels at (left, top) of
// size width x height that the rectangle writes. coefficients: rows of four weights, the horizontal
// table at rows 0..phases, the vertical one after it. Unrotated maps run in two passes over the
// host's positions table: for destination column x, word x is the first of its four source
// columns (relative to the first column the vertical pass filters), word width + x its phase and
// word 2 * width + x its chroma coordinate; for destination row y, word rowsAt + y is its source
// row coordinate and word rowsAt + rows + y its chroma one (both normalised, before the allocated
// rows' factor), the rows padded to the vertical pass's groups.

// Luma sum s (0..255 before clamping) and chroma (u, v) as the BGRA pixel at (x, y).
static inline void blt_store_converted(__global uchar* dst, int pitch, int x, int y, float s, float2 uv,
                                       __global const float* matrix, float gamma) {
    const float luma = clamp(s, 0.0f, 255.0f) / 255.0f;
    ((__global uint*)blt_image_row(dst, y, pitch))[x] = blt_yuv_to_bgra_word(luma, uv.x, uv.y, matrix, gamma);
}

// The vertical table's row for the source row coordinate p (luma pixels).
static inline __global const float* blt_vertical_weights(__global const float* coefficients, uint phases, float p,
                                                         int p0) {
    return coefficients + 4 * (phases + 1 + min((uint)((float)phases * (p - (float)p0)), phases));
}

// Destination row r, source column first + c: the four rows' sum at that column, rows of pitch
// entries; the items cover whole rows.
__kernel __attribute__((reqd_work_group_size(64, 4, 1)))
void NV12CSCBicubicVertical(__global const uchar* srcY, int srcWidth, int srcHeight, int srcYRows, int first,
                            int pitch, __global const int* positions, int rowsAt, __global const float* coefficients,
                            uint phases, __global float* sums) {
    const int c = get_global_id(0), r = get_global_id(1);
    const qor_desc luma = qor_load_desc(srcY);
    const float factorY = blt_rows_factor(srcY, srcHeight, srcYRows, 1);
    const float p = as_float(positions[rowsAt + r]) * factorY * (float)srcHeight + 0.000061f;
    const int y = (int)qor_floor(p);
    __global const uchar* r0 = blt_clamped_row(luma, y - 1);
    __global const uchar* r1 = blt_clamped_row(luma, y);
    __global const uchar* r2 = blt_clamped_row(luma, y + 1);
    __global const uchar* r3 = blt_clamped_row(luma, y + 2);
    sums[(size_t)r * pitch + c] = blt_column_sum(r0, r1, r2, r3, min(first + c, srcWidth - 1),
                                                 blt_vertical_weights(coefficients, phases, p, y));
}

// The four sums of the pixel's row weighed horizontally; cols: the source columns the vertical pass
// filtered.
__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void NV12CSCBicubic(__global const float* sums, int pitch, int cols, __global const uchar* srcUV, int srcUVHeight,
                    int srcUVRows, __global uchar* dst, int dstPitch, int left, int top, int width, int height,
                    __global const int* positions, int rowsAt, int rows, __global const float* coefficients,
                    __global const float* matrix, float gamma) {
    const int x = get_global_id(0), y = get_global_id(1);
    if (!blt_group_inside(width, height) && (x >= width || y >= height)) return;
    const int first = positions[x];
    __global const float* w = coefficients + 4 * positions[width + x];
    __global const float* s = sums + (size_t)y * pitch;
    const float sum = w[0] * s[clamp(first, 0, cols - 1)] + w[1] * s[clamp(first + 1, 0, cols - 1)] +
                      w[2] * s[clamp(first + 2, 0, cols - 1)] + w[3] * s[clamp(first + 3, 0, cols - 1)];
    const float factorUV = blt_rows_factor(srcUV, srcUVHeight, srcUVRows, 2);
    const float2 c = (float2)(as_float(positions[2 * width + x]), as_float(positions[rowsAt + rows + y]) * factorUV);
    const float2 uv = qor_read_rg_un8_d(qor_load_desc(srcUV), BLT_LINEAR_SAMPLER, c);
    blt_store_converted(dst, dstPitch, left + x, top + y, sum, uv, matrix, gamma);
}

// A rotated map, not separable in destination rows and columns: each pixel maps its position with
// (myx, myy) + rs (dx, dy) and filters its 4x4 neighbourhood itself.
__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void NV12CSCBicubicRotated(__global const uchar* srcY, __global const uchar* srcUV, int srcWidth, int srcHeight,
                           __global uchar* dst, int dstWidth, int dstHeight, int srcYHeight, int srcYRows,
                           int srcUVHeight, int srcUVRows, int dstPitch, float myx, float myy, float rs00, float rs01, float rs10,
                           float rs11, int left, int top, int width, int height, __global const float* matrix,
                           __global const float* coefficients, float gamma, uint phases) {
    const int x = get_global_id(0), y = get_global_id(1);
    if (!blt_group_inside(width, height) && (x >= width || y >= height)) return;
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
    blt_store_converted(dst, dstPitch, left + x, top + y, sum, uv, matrix, gamma);
}
