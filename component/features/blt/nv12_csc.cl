// NV12 to BGRA with bilinear scaling and colour conversion, 4 destination
// pixels of one row per work item. (my, rs) maps normalised destination
// positions to normalised source positions; chroma is sampled muv destination
// pixels away.

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void NV12CSC(__global const uchar* srcY, __global const uchar* srcUV, __global uchar* dst, int dstWidth,
             int dstHeight, int srcYHeight, int srcYRows, int srcUVHeight, int srcUVRows, int dstPitch, float myx,
             float myy, float rs00, float rs01, float rs10, float rs11, float muvx, float muvy, float left, float top,
             float right, float bottom, __global const float4* matrix, float gamma) {
    const int gx = get_global_id(0);
    const int gy = get_global_id(1);
    const int x0 = 4 * gx + ((int)left & ~3);
    const int y = (int)((float)gy + top);
    if (blt_group_outside(x0, y, dstHeight, left, top, right, bottom)) return;
    const float factorY = blt_rows_factor(srcY, srcYHeight, srcYRows, 1);
    const float factorUV = blt_rows_factor(srcUV, srcUVHeight, srcUVRows, 2);

    uchar4 out[4];
    for (int k = 0; k < 4; ++k) {
        const float2 d = (float2)((float)(x0 + k) / (float)dstWidth, (float)y / (float)dstHeight);
        const float2 dc = (float2)(((float)(x0 + k) + muvx) / (float)dstWidth, ((float)y + muvy) / (float)dstHeight);
        const float2 s = (float2)(myx + rs00 * d.x + rs01 * d.y, myy + rs10 * d.x + rs11 * d.y);
        const float2 c = (float2)(myx + rs00 * dc.x + rs01 * dc.y, myy + rs10 * dc.x + rs11 * dc.y);
        const float luma = qor_read_r_un8(srcY, BLT_LINEAR_SAMPLER, (float2)(s.x, s.y * factorY));
        const float2 uv = qor_read_rg_un8(srcUV, BLT_LINEAR_SAMPLER, (float2)(c.x, c.y * factorUV));
        out[k] = blt_yuv_to_bgra(luma, uv, matrix, gamma);
    }
    blt_store_bgra4(blt_image_row(dst, y, dstPitch), x0, dstWidth, left, right, (uchar16)(out[0], out[1], out[2], out[3]));
}
