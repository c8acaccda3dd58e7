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

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void NV12CSC(__global const uchar* restrict srcY, __global const uchar* restrict srcUV, __global uchar* restrict dst,
             int dstWidth, int dstHeight, int srcYHeight, int srcYRows, int srcUVHeight, int srcUVRows, int dstPitch,
             float myx, float myy, float rs00, float rs01, float rs10, float rs11, float muvx, float muvy, float left,
             float top, float right, float bottom, __global const float* restrict matrix, float gamma) {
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
    const bool whole = blt_items_whole(groupX, groupX + (int)get_local_size(0) - 4, 4, dstWidth, left, right) &&
                       blt_row_inside((int)((float)groupY + top), dstHeight, top, bottom) &&
                       blt_row_inside((int)((float)(groupY + (int)get_local_size(1) - 1) + top), dstHeight, top, bottom);
    float b, g, r;
    __local float colours[3][64];  // B, G, R of an 8 x 8 group
    // PoCL runs the code before each barrier below as a work-item loop of its own, which vectorises
    // where it makes no call.
    if (whole && gamma == 1.0f) {
        blt_csc_pixel(lumaDesc, chromaDesc, x, y, dstWidth, dstHeight, myx, myy, rs00, rs01, rs10, rs11, muvx, muvy,
                      factorY, factorUV, matrix, &b, &g, &r);
        *out = blt_bgr_word(b, g, r, 1.0f);
        barrier(CLK_GLOBAL_MEM_FENCE);
        return;
    }
    if (whole) {
        // The colours of the group's pixels, then their gamma stage.
        const int i = 8 * (int)get_local_id(1) + (int)get_local_id(0);
        blt_csc_pixel(lumaDesc, chromaDesc, x, y, dstWidth, dstHeight, myx, myy, rs00, rs01, rs10, rs11, muvx, muvy,
                      factorY, factorUV, matrix, &b, &g, &r);
        colours[0][i] = b;
        colours[1][i] = g;
        colours[2][i] = r;
        barrier(CLK_LOCAL_MEM_FENCE);
        *out = blt_bgr_word(colours[0][i], colours[1][i], colours[2][i], gamma);
        return;
    }
    const int x0 = base + ((x - base) & ~3), k = x - x0;
    if (blt_group_outside(x0, y, dstHeight, left, top, right, bottom)) return;
    const int first = max(blt_first_inside(x0, left), -x0);
    const int end = min(min(blt_end_inside(x0, right), 4), dstWidth - x0);
    if (k < first || k >= end) return;
    blt_csc_pixel(lumaDesc, chromaDesc, x, y, dstWidth, dstHeight, myx, myy, rs00, rs01, rs10, rs11, muvx, muvy, factorY,
                  factorUV, matrix, &b, &g, &r);
    *out = blt_bgr_word(b, g, r, gamma);
}
