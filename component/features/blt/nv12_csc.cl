// NV12 to BGRA with bilinear scaling and colour conversion, one destination
// pixel per work item. (my, rs) maps normalised destination positions to
// normalised source positions; chroma is sampled muv destination pixels away.
// Pixels are written in the rectangle and the plane as if by items of 4 from
// the rectangle's left edge rounded down to 4; a work-group wholly inside
// them stores unguarded and computes its colours vectorised. The table forms
// for maps without rotation run over the pixels the rectangle writes.

// B, G and R of destination pixel (x, y) before the gamma stage.
__attribute__((always_inline)) static inline void blt_csc_pixel(qor_desc luma, qor_desc chroma, int x, int y,
                                                                int dstWidth, int dstHeight, float myx, float myy,
                                                                float rs00, float rs01, float rs10, float rs11,
                                                                float muvx, float muvy, float factorY, float factorUV,
                                                                __global const float* matrix, float* b, float* g,
                                                                float* r) {
    const float fx = (float)x;
    const float dx = fx / (float)dstWidth, dcx = (fx + muvx) / (float)dstWidth;
    const float dy = (float)y / (float)dstHeight, dcy = ((float)y + muvy) / (float)dstHeight;
    const float yv = qor_read_r_un8_d(luma, BLT_LINEAR_SAMPLER,
                                      (float2)(myx + rs00 * dx + rs01 * dy, (myy + rs10 * dx + rs11 * dy) * factorY));
    const float2 uv = qor_read_rg_un8_d(
        chroma, BLT_LINEAR_SAMPLER, (float2)(myx + rs00 * dcx + rs01 * dcy, (myy + rs10 * dcx + rs11 * dcy) * factorUV));
    blt_yuv_to_bgr(yv, uv.x, uv.y, matrix, b, g, r);
}

// NV12CSC's steps.
__attribute__((always_inline)) static inline void blt_csc(
    __global const uchar* srcY, __global const uchar* srcUV, __global uchar* dst, int dstWidth,
    int dstHeight, int srcYHeight, int srcYRows, int srcUVHeight, int srcUVRows, int dstPitch, float myx, float myy,
    float rs00, float rs01, float rs10, float rs11, float muvx, float muvy, float left, float top, float right,
    float bottom, __global const float* matrix, float gamma) {
    const int base = (int)left & ~3;
    const int x = (int)get_global_id(0) + base;
    const int gy = get_global_id(1);
    const int y = (int)((float)gy + top);
    const float factorY = blt_rows_factor(srcY, srcYHeight, srcYRows, 1);
    const float factorUV = blt_rows_factor(srcUV, srcUVHeight, srcUVRows, 2);
    const qor_desc lumaDesc = qor_load_desc(srcY), chromaDesc = qor_load_desc(srcUV);
    __global uint* out = (__global uint*)blt_image_row(dst, y, dstPitch) + x;
    // The group's pixels start at a multiple of 4 from base: its items of 4 start at groupX and groupX + 4.
    const int groupX = (int)(get_global_id(0) - get_local_id(0)) + base;
    const int groupY = gy - (int)get_local_id(1);
    const bool whole =
        blt_items_whole(groupX, groupX + (int)get_local_size(0) - 4, 4, dstWidth, left, right) &&
        blt_row_inside((int)((float)groupY + top), dstHeight, top, bottom) &&
        blt_row_inside((int)((float)(groupY + (int)get_local_size(1) - 1) + top), dstHeight, top, bottom);
    float b, g, r;
    // PoCL runs the code before each barrier below as a work-item loop of its own, which vectorises.
    if (whole && gamma == 1.0f) {
        blt_csc_pixel(lumaDesc, chromaDesc, x, y, dstWidth, dstHeight, myx, myy, rs00, rs01, rs10, rs11, muvx, muvy,
                      factorY, factorUV, matrix, &b, &g, &r);
        *out = blt_bgra_word(b, g, r);
        barrier(CLK_GLOBAL_MEM_FENCE);
        return;
    }
    if (whole) {
        blt_csc_pixel(lumaDesc, chromaDesc, x, y, dstWidth, dstHeight, myx, myy, rs00, rs01, rs10, rs11, muvx, muvy,
                      factorY, factorUV, matrix, &b, &g, &r);
        *out = blt_gamma_word(b, g, r, gamma);
        barrier(CLK_GLOBAL_MEM_FENCE);
        return;
    }
    const int x0 = base + ((x - base) & ~3), k = x - x0;
    if (blt_group_outside(x0, y, dstHeight, left, top, right, bottom)) return;
    const int first = max(blt_first_inside(x0, left), -x0);
    const int end = min(min(blt_end_inside(x0, right), 4), dstWidth - x0);
    if (k < first || k >= end) return;
    blt_csc_pixel(lumaDesc, chromaDesc, x, y, dstWidth, dstHeight, myx, myy, rs00, rs01, rs10, rs11, muvx, muvy,
                  factorY, factorUV, matrix, &b, &g, &r);
    *out = blt_bgr_word(b, g, r, gamma);
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void NV12CSC(__global const uchar* restrict srcY, __global const uchar* restrict srcUV, __global uchar* restrict dst,
             int dstWidth, int dstHeight, int srcYHeight, int srcYRows, int srcUVHeight, int srcUVRows, int dstPitch,
             float myx, float myy, float rs00, float rs01, float rs10, float rs11, float muvx, float muvy, float left,
             float top, float right, float bottom, __global const float* restrict matrix, float gamma) {
    blt_csc(srcY, srcUV, dst, dstWidth, dstHeight, srcYHeight, srcYRows, srcUVHeight, srcUVRows, dstPitch, myx, myy,
            rs00, rs01, rs10, rs11, muvx, muvy, left, top, right, bottom, matrix, gamma);
}

// The table forms' source rows of destination row top + get_global_id(1): luma rows y0 and y1 and
// the weight yb of y1, chroma rows c0 and c1 and the weight cb of c1.
__attribute__((always_inline)) static inline void blt_csc_table_rows(
    __global const uchar* srcY, __global const uchar* srcUV, int dstHeight, int srcYHeight, int srcYRows,
    int srcUVHeight, int srcUVRows, float myy, float rs11, float muvy, int top, __global const uchar** y0,
    __global const uchar** y1, float* yb, __global const uchar** c0, __global const uchar** c1, float* cb) {
    const int y = top + (int)get_global_id(1);
    const float factorY = blt_rows_factor(srcY, srcYHeight, srcYRows, 1);
    const float factorUV = blt_rows_factor(srcUV, srcUVHeight, srcUVRows, 2);
    blt_linear_rows(qor_load_desc(srcY), (myy + rs11 * ((float)y / (float)dstHeight)) * factorY, y0, y1, yb);
    blt_linear_rows(qor_load_desc(srcUV), (myy + rs11 * (((float)y + muvy) / (float)dstHeight)) * factorUV, c0, c1,
                    cb);
}

// NV12CSC for maps without rotation (rs01 and rs10 zero) over the width columns of rows from
// (left, top) on, one pixel per work item (groups of one row, see blt_group_first): B, G and R of
// pixel (left + x, top + y) before the gamma stage. columns: for each column words k * width + x,
// k = 0..3 of luma (q, s0, s1, a as float bits), k = 4..7 of chroma.
__attribute__((always_inline)) static inline void blt_csc_table_pixel(
    __global const uchar* srcY, __global const uchar* srcUV, int dstHeight, int srcYHeight, int srcYRows,
    int srcUVHeight, int srcUVRows, float myy, float rs11, float muvy, __global const float* matrix,
    __global const int* columns, int top, int width, size_t x0, size_t lx, float* b, float* g, float* r) {
    __global const uchar *y0, *y1, *c0, *c1;
    float yb, cb;
    blt_csc_table_rows(srcY, srcUV, dstHeight, srcYHeight, srcYRows, srcUVHeight, srcUVRows, myy, rs11, muvy, top,
                       &y0, &y1, &yb, &c0, &c1, &cb);
    __global const int* w = columns + x0;
    const float yv = blt_pair_luma(y0, y1, w[lx], (uint)(w + width)[lx], (uint)(w + 2 * width)[lx],
                                   as_float((w + 3 * width)[lx]), yb);
    float u, v;
    blt_pair_chroma(c0, c1, (w + 4 * width)[lx], (uint)(w + 5 * width)[lx], (uint)(w + 6 * width)[lx],
                    as_float((w + 7 * width)[lx]), cb, &u, &v);
    blt_yuv_to_bgr(yv, u, v, matrix, b, g, r);
}

// Both table kernels' steps, through the gamma stage when gammaStage (a constant).
__attribute__((always_inline)) static inline void blt_csc_table(
    __global const uchar* srcY, __global const uchar* srcUV, __global uchar* dst, int dstHeight, int srcYHeight,
    int srcYRows, int srcUVHeight, int srcUVRows, int dstPitch, float myy, float rs11, float muvy,
    __global const float* matrix, __global const int* columns, int left, int top, int width, bool gammaStage,
    float gamma) {
    const size_t x0 = blt_group_first(width), lx = get_local_id(0);
    float b, g, r;
    blt_csc_table_pixel(srcY, srcUV, dstHeight, srcYHeight, srcYRows, srcUVHeight, srcUVRows, myy, rs11, muvy, matrix,
                        columns, top, width, x0, lx, &b, &g, &r);
    ((__global uint*)blt_image_row(dst, top + (int)get_global_id(1), dstPitch) + left + x0)[lx] =
        gammaStage ? blt_gamma_word(b, g, r, gamma) : blt_bgra_word(b, g, r);
}

__kernel void NV12CSCTable(__global const uchar* restrict srcY, __global const uchar* restrict srcUV,
                           __global uchar* restrict dst, int dstHeight, int srcYHeight, int srcYRows,
                           int srcUVHeight, int srcUVRows, int dstPitch, float myy, float rs11, float muvy,
                           __global const float* restrict matrix, __global const int* restrict columns, int left,
                           int top, int width, float gamma) {
    blt_csc_table(srcY, srcUV, dst, dstHeight, srcYHeight, srcYRows, srcUVHeight, srcUVRows, dstPitch, myy, rs11, muvy,
                  matrix, columns, left, top, width, true, gamma);
}

// NV12CSCTable with gamma 1, without the gamma stage.
__kernel void NV12CSCTableNoGamma(__global const uchar* restrict srcY, __global const uchar* restrict srcUV,
                                  __global uchar* restrict dst, int dstHeight, int srcYHeight, int srcYRows,
                                  int srcUVHeight, int srcUVRows, int dstPitch, float myy, float rs11, float muvy,
                                  __global const float* restrict matrix, __global const int* restrict columns,
                                  int left, int top, int width) {
    blt_csc_table(srcY, srcUV, dst, dstHeight, srcYHeight, srcYRows, srcUVHeight, srcUVRows, dstPitch, myy, rs11, muvy,
                  matrix, columns, left, top, width, false, 1.0f);
}

// A work item of NV12CSCTableLumaRun makes a span of BLT_RUN_SPAN columns of a row; a row's last span
// ends at the run's end, over columns of the one before it, which it writes again with the same bytes.
#define BLT_RUN_SPAN 128

// The value at p[i], or the one before it or the one two before where back1 or back2 is all ones
// (masks, not comparisons: see blt_power.cl).
static inline float blt_back_value(const float* p, int i, uint back1, uint back2) {
    return as_float((as_uint(p[i - 2]) & back2) | (as_uint(p[i - 1]) & back1) | (as_uint(p[i]) & ~(back1 | back2)));
}

// Byte j of a row of bytes bytes, texel bytes a texel: within the row, or the same byte of the row's
// nearest texel.
static inline int blt_row_byte(int j, int bytes, int texel) {
    const int c = j & (texel - 1);
    return clamp(j - c, 0, bytes - texel) + c;
}

// The bytes row0[start .. start + n) and row1[start .. start + n) as normalised values at t0 and
// t1, bytes outside the rows' bytes bytes as blt_row_byte reads them. Where 16 or more lie in the
// rows, those convert in runs of 16 (the last one over the end of the one before it rather than a
// loop of single bytes), both rows' in one loop, and the few outside copy their values.
__attribute__((always_inline)) static inline void blt_unorm8_runs(__global const uchar* row0,
                                                                  __global const uchar* row1, int start, int n,
                                                                  int bytes, int texel, float* t0, float* t1) {
    const int lo = max(start, 0), hi = min(start + n, bytes), m = hi - lo;
    if (m < 16) {
        for (int k = 0; k < n; ++k) {
            const int j = blt_row_byte(start + k, bytes, texel);
            t0[k] = blt_unorm8(row0[j]);
            t1[k] = blt_unorm8(row1[j]);
        }
        return;
    }
    float* in0 = t0 + (lo - start);
    float* in1 = t1 + (lo - start);
    for (int i = 0; i < m; i += 16) {
        const int at = min(i, m - 16);
#pragma clang loop vectorize_width(16) interleave_count(1)
        for (int k = at; k < at + 16; ++k) {
            in0[k] = blt_unorm8(row0[lo + k]);
            in1[k] = blt_unorm8(row1[lo + k]);
        }
    }
    for (int k = 0; k < lo - start; ++k) {
        const int j = blt_row_byte(start + k, bytes, texel) - start;
        t0[k] = t0[j];
        t1[k] = t1[j];
    }
    for (int k = hi - start; k < n; ++k) {
        const int j = blt_row_byte(start + k, bytes, texel) - start;
        t0[k] = t0[j];
        t1[k] = t1[j];
    }
}

// blt_yuv_to_bgr, or where crossTerms is false (a constant) without the R row's U product and the B
// row's V product, whose weights are then zero (the default hue): those products add a zero, which
// changes no byte.
__attribute__((always_inline)) static inline void blt_run_yuv_to_bgr(float y, float u, float v,
                                                                     __global const float* m, bool crossTerms,
                                                                     float* b, float* g, float* r) {
    if (crossTerms) {
        blt_yuv_to_bgr(y, u, v, m, b, g, r);
        return;
    }
    *b = m[8] * y + m[9] * u + m[11];
    *g = blt_matrix_row(m, 1, y, u, v, 1.0f);
    *r = m[0] * y + m[2] * v + m[3];
}

// NV12CSCTableLumaRun's pixel loop over a span's converted bytes (see below).
__attribute__((always_inline)) static inline void blt_run_pixels(const float* l0, const float* l1, const float* k0,
                                                                 const float* k1, __global const int* w,
                                                                 __global const uint* backs, int stride, float yb,
                                                                 float cb, __global const float* matrix,
                                                                 bool crossTerms, __global uint* out) {
#pragma clang loop vectorize_width(16) interleave_count(1)
    for (int i = 0; i < BLT_RUN_SPAN; ++i) {
        const uint back = backs[i];
        const float yv = blt_blend_values(blt_back_value(l0, i + 2, back, 0u), blt_back_value(l0, i + 3, back, 0u),
                                          blt_back_value(l1, i + 2, back, 0u), blt_back_value(l1, i + 3, back, 0u),
                                          as_float((w + 3 * stride)[i]), yb);
        const uint back1 = (backs + stride)[i], back2 = (backs + 2 * stride)[i];
        const float a = as_float((w + 7 * stride)[i]);
        const float u = blt_blend_values(blt_back_value(k0, i + 2, back1, back2), blt_back_value(k0, i + 4, back1, back2),
                                         blt_back_value(k1, i + 2, back1, back2), blt_back_value(k1, i + 4, back1, back2),
                                         a, cb);
        const float v = blt_blend_values(blt_back_value(k0, i + 3, back1, back2), blt_back_value(k0, i + 5, back1, back2),
                                         blt_back_value(k1, i + 3, back1, back2), blt_back_value(k1, i + 5, back1, back2),
                                         a, cb);
        float b, g, r;
        blt_run_yuv_to_bgr(yv, u, v, matrix, crossTerms, &b, &g, &r);
        out[i] = blt_bgra_word(b, g, r);
    }
}

// NV12CSCTableNoGamma over count of a table's stride columns from column first on, where column
// x's luma pair starts at texel lumaLeft + x or one texel back and its chroma pair at byte
// chromaLeft + x or one or two bytes back, each texel read clamped into its row (lumaBytes and
// chromaBytes long), count at least BLT_RUN_SPAN; the table's words from 8 * stride on mark the
// columns whose pairs start back (BltConversionRun). Each item converts the runs of bytes its span's
// pairs lie in once, then picks each column's four values of a plane from them by masks: the same
// values into the same blends as the table's pairs give. Both loops vectorise; the pixel loop has a
// second form for the default hue's matrix (blt_run_yuv_to_bgr).
__kernel void NV12CSCTableLumaRun(__global const uchar* restrict srcY, __global const uchar* restrict srcUV,
                                  __global uchar* restrict dst, int dstHeight, int srcYHeight, int srcYRows,
                                  int srcUVHeight, int srcUVRows, int dstPitch, float myy, float rs11, float muvy,
                                  __global const float* restrict matrix, __global const int* restrict columns,
                                  int left, int top, int first, int count, int stride, int lumaLeft, int chromaLeft,
                                  int lumaBytes, int chromaBytes) {
    const int s = first + min((int)get_global_id(0) * BLT_RUN_SPAN, count - BLT_RUN_SPAN), n = BLT_RUN_SPAN;
    __global const uchar *y0, *y1, *c0, *c1;
    float yb, cb;
    blt_csc_table_rows(srcY, srcUV, dstHeight, srcYHeight, srcYRows, srcUVHeight, srcUVRows, myy, rs11, muvy, top,
                       &y0, &y1, &yb, &c0, &c1, &cb);
    // The next span's bytes, which the same thread makes next (a group is a row's spans).
    for (int j = 0; j < 3; ++j) {
        __builtin_prefetch(y0 + lumaLeft + s + n + 64 * j);
        __builtin_prefetch(y1 + lumaLeft + s + n + 64 * j);
        __builtin_prefetch(c0 + chromaLeft + s + n + 64 * j);
        __builtin_prefetch(c1 + chromaLeft + s + n + 64 * j);
    }
    // Luma bytes lumaLeft + s - 2 .. + n, chroma bytes chromaLeft + s - 2 .. + n + 2.
    float l0[BLT_RUN_SPAN + 3], l1[BLT_RUN_SPAN + 3], k0[BLT_RUN_SPAN + 5], k1[BLT_RUN_SPAN + 5];
    blt_unorm8_runs(y0, y1, lumaLeft + s - 2, n + 3, lumaBytes, 1, l0, l1);
    blt_unorm8_runs(c0, c1, chromaLeft + s - 2, n + 5, chromaBytes, 2, k0, k1);
    __global const int* w = columns + s;
    __global const uint* backs = (__global const uint*)columns + 8 * stride + s;
    __global uint* out = (__global uint*)blt_image_row(dst, top + (int)get_global_id(1), dstPitch) + left + s;
    if (matrix[1] == 0.0f && matrix[10] == 0.0f)
        blt_run_pixels(l0, l1, k0, k1, w, backs, stride, yb, cb, matrix, false, out);
    else
        blt_run_pixels(l0, l1, k0, k1, w, backs, stride, yb, cb, matrix, true, out);
}
