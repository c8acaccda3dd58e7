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

    const qor_desc lumaDesc = qor_load_desc(srcY), chromaDesc = qor_load_desc(srcUV);
    const float4 x = convert_float4(x0 + (int4)(0, 1, 2, 3));
    const float4 dx = x / (float)dstWidth, dcx = (x + muvx) / (float)dstWidth;
    const float dy = (float)y / (float)dstHeight, dcy = ((float)y + muvy) / (float)dstHeight;
    const float4 luma = qor_read4_r_un8_d(lumaDesc, BLT_LINEAR_SAMPLER, myx + rs00 * dx + rs01 * dy,
                                          (myy + rs10 * dx + rs11 * dy) * factorY);
    float4 u, v;
    qor_read4_rg_un8_d(chromaDesc, BLT_LINEAR_SAMPLER, myx + rs00 * dcx + rs01 * dcy,
                       (myy + rs10 * dcx + rs11 * dcy) * factorUV, &u, &v);
    const float ys[4] = {luma.x, luma.y, luma.z, luma.w}, us[4] = {u.x, u.y, u.z, u.w}, vs[4] = {v.x, v.y, v.z, v.w};
    uchar4 out[4];
    for (int k = 0; k < 4; ++k) out[k] = blt_yuv_to_bgra(ys[k], (float2)(us[k], vs[k]), matrix, gamma);
    blt_store_bgra4(blt_image_row(dst, y, dstPitch), x0, dstWidth, left, right, (uchar16)(out[0], out[1], out[2], out[3]));
}
