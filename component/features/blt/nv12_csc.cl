// NV12 to BGRA with bilinear scaling and colour conversion, one destination
// pixel per work item. (my, rs) maps normalised destination positions to
// normalised source positions; chroma is sampled muv destination pixels away.
// Pixels are written in the rectangle and the plane as if by items of 4 from
// the rectangle's left edge rounded down to 4; a work-group wholly inside
// them stores unguarded and computes its colours vectorised.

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

// The same through the column table of a map without rotation (count columns of luma entries, then
// of chroma entries, from the rectangle's left edge rounded down to 4; c this pixel's column there).
__attribute__((always_inline)) static inline void blt_csc_table_pixel(
    qor_desc luma, qor_desc chroma, __global const int* columns, int count, int c, int y, int dstHeight, float myy,
    float rs11, float muvy, float factorY, float factorUV, __global const float* matrix, float* b, float* g, float* r) {
    __global const uchar *y0, *y1, *c0, *c1;
    float yb, cb;
    blt_linear_rows(luma, (myy + rs11 * ((float)y / (float)dstHeight)) * factorY, &y0, &y1, &yb);
    blt_linear_rows(chroma, (myy + rs11 * (((float)y + muvy) / (float)dstHeight)) * factorUV, &c0, &c1, &cb);
    const float yv = blt_bilinear(y0, y1, columns[c], columns[count + c], as_float(columns[2 * count + c]), yb);
    const int u0 = 2 * columns[3 * count + c], u1 = 2 * columns[4 * count + c];
    const float a = as_float(columns[5 * count + c]);
    blt_yuv_to_bgr(yv, blt_bilinear(c0, c1, u0, u1, a, cb), blt_bilinear(c0 + 1, c1 + 1, u0, u1, a, cb), matrix, b, g,
                   r);
}

// A pixel through the column table when the kernel has one, else through the map.
__attribute__((always_inline)) static inline void blt_any_pixel(
    bool table, qor_desc luma, qor_desc chroma, __global const int* columns, int count, int c, int x, int y,
    int dstWidth, int dstHeight, float myx, float myy, float rs00, float rs01, float rs10, float rs11, float muvx,
    float muvy, float factorY, float factorUV, __global const float* matrix, float* b, float* g, float* r) {
    if (table)
        blt_csc_table_pixel(luma, chroma, columns, count, c, y, dstHeight, myy, rs11, muvy, factorY, factorUV, matrix,
                            b, g, r);
    else
        blt_csc_pixel(luma, chroma, x, y, dstWidth, dstHeight, myx, myy, rs00, rs01, rs10, rs11, muvx, muvy, factorY,
                      factorUV, matrix, b, g, r);
}

// Both kernels' steps; table: whether columns holds the kernel's column table; colours: room for
// the B, G and R of every item of the group.
__attribute__((always_inline)) static inline void blt_csc(
    bool table, __global const uchar* srcY, __global const uchar* srcUV, __global uchar* dst, int dstWidth,
    int dstHeight, int srcYHeight, int srcYRows, int srcUVHeight, int srcUVRows, int dstPitch, float myx, float myy,
    float rs00, float rs01, float rs10, float rs11, float muvx, float muvy, float left, float top, float right,
    float bottom, __global const float* matrix, float gamma, __global const int* columns, int count,
    __local float* colours) {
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
    // PoCL runs the code before each barrier below as a work-item loop of its own, which vectorises
    // where it makes no call.
    if (whole && gamma == 1.0f) {
        blt_any_pixel(table, lumaDesc, chromaDesc, columns, count, x - base, x, y, dstWidth, dstHeight, myx, myy, rs00,
                      rs01, rs10, rs11, muvx, muvy, factorY, factorUV, matrix, &b, &g, &r);
        *out = blt_bgr_word(b, g, r, 1.0f);
        barrier(CLK_GLOBAL_MEM_FENCE);
        return;
    }
    if (whole) {
        // The colours of the group's pixels, then their gamma stage.
        const int n = (int)(get_local_size(0) * get_local_size(1));
        const int i = (int)get_local_size(0) * (int)get_local_id(1) + (int)get_local_id(0);
        blt_any_pixel(table, lumaDesc, chromaDesc, columns, count, x - base, x, y, dstWidth, dstHeight, myx, myy, rs00,
                      rs01, rs10, rs11, muvx, muvy, factorY, factorUV, matrix, &b, &g, &r);
        colours[i] = b;
        colours[n + i] = g;
        colours[2 * n + i] = r;
        barrier(CLK_LOCAL_MEM_FENCE);
        *out = blt_bgr_word(colours[i], colours[n + i], colours[2 * n + i], gamma);
        return;
    }
    const int x0 = base + ((x - base) & ~3), k = x - x0;
    if (blt_group_outside(x0, y, dstHeight, left, top, right, bottom)) return;
    const int first = max(blt_first_inside(x0, left), -x0);
    const int end = min(min(blt_end_inside(x0, right), 4), dstWidth - x0);
    if (k < first || k >= end) return;
    blt_any_pixel(table, lumaDesc, chromaDesc, columns, count, x - base, x, y, dstWidth, dstHeight, myx, myy, rs00,
                  rs01, rs10, rs11, muvx, muvy, factorY, factorUV, matrix, &b, &g, &r);
    *out = blt_bgr_word(b, g, r, gamma);
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void NV12CSC(__global const uchar* restrict srcY, __global const uchar* restrict srcUV, __global uchar* restrict dst,
             int dstWidth, int dstHeight, int srcYHeight, int srcYRows, int srcUVHeight, int srcUVRows, int dstPitch,
             float myx, float myy, float rs00, float rs01, float rs10, float rs11, float muvx, float muvy, float left,
             float top, float right, float bottom, __global const float* restrict matrix, float gamma) {
    __local float colours[3 * 64];
    blt_csc(false, srcY, srcUV, dst, dstWidth, dstHeight, srcYHeight, srcYRows, srcUVHeight, srcUVRows, dstPitch, myx,
            myy, rs00, rs01, rs10, rs11, muvx, muvy, left, top, right, bottom, matrix, gamma, 0, 0, colours);
}

// NV12CSC for maps without rotation (rs01 and rs10 zero): the source columns and their weights from
// columns, count pixel columns of luma and then of chroma entries from the rectangle's left edge
// rounded down to 4. Larger groups than NV12CSC's run faster here.
__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void NV12CSCTable(__global const uchar* restrict srcY, __global const uchar* restrict srcUV,
                  __global uchar* restrict dst, int dstWidth, int dstHeight, int srcYHeight, int srcYRows,
                  int srcUVHeight, int srcUVRows, int dstPitch, float myx, float myy, float rs00, float rs01,
                  float rs10, float rs11, float muvx, float muvy, float left, float top, float right, float bottom,
                  __global const float* restrict matrix, float gamma, __global const int* restrict columns,
                  int count) {
    __local float colours[3 * 256];
    blt_csc(true, srcY, srcUV, dst, dstWidth, dstHeight, srcYHeight, srcYRows, srcUVHeight, srcUVRows, dstPitch, myx,
            myy, rs00, rs01, rs10, rs11, muvx, muvy, left, top, right, bottom, matrix, gamma, columns, count, colours);
}
