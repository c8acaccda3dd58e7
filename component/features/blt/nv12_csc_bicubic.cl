// NV12 to BGRA with bicubic (or Lanczos, by its table) luma scaling, bilinear
// chroma and colour conversion, 4 destination pixels of one row per work item.

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void NV12CSCBicubic(__global const uchar* srcY, __global const uchar* srcUV, int srcWidth, int srcHeight,
                    __global uchar* dst, int dstWidth, int dstHeight, int srcYHeight, int srcYRows, int srcUVHeight,
                    int srcUVRows, int dstPitch, float myx, float myy, float rs00, float rs01, float rs10,
                    float rs11, float left, float top, float right, float bottom, __global const float4* matrix,
                    __global const float4* coefficients, float gamma, uint phases) {
    const int gx = get_global_id(0);
    const int gy = get_global_id(1);
    const int x0 = 4 * gx + ((int)left & ~3);
    const int y = (int)((float)gy + top);
    if (blt_group_outside(x0, y, dstHeight, left, top, right, bottom)) return;
    const float factorY = blt_rows_factor(srcY, srcYHeight, srcYRows, 1);
    const float factorUV = blt_rows_factor(srcUV, srcUVHeight, srcUVRows, 2);
    const qor_desc lumaDesc = qor_load_desc(srcY), chromaDesc = qor_load_desc(srcUV);
    const float2 halfChroma = (float2)(0.5f / (float)(srcWidth / 2), 0.5f / (float)(srcHeight / 2));

    const float4 dx = convert_float4(x0 + (int4)(0, 1, 2, 3)) / (float)dstWidth;
    const float dy = (float)y / (float)dstHeight;
    const float4 sx = myx + rs00 * dx + rs01 * dy, sy = myy + rs10 * dx + rs11 * dy;
    float4 u, v;
    qor_read4_rg_un8_d(chromaDesc, BLT_LINEAR_SAMPLER, sx + halfChroma.x, (sy + halfChroma.y) * factorUV, &u, &v);
    const float sxs[4] = {sx.x, sx.y, sx.z, sx.w}, sys[4] = {sy.x, sy.y, sy.z, sy.w};
    const float us[4] = {u.x, u.y, u.z, u.w}, vs[4] = {v.x, v.y, v.z, v.w};

    uchar4 out[4];
    for (int k = 0; k < 4; ++k) {
        const float2 p = (float2)(sxs[k] * (float)srcWidth + 0.000061f, sys[k] * factorY * (float)srcHeight + 0.000061f);
        // floor: pixels left of or above the source give fractions in [0, 1) too.
        const int px0 = (int)qor_floor(p.x), py0 = (int)qor_floor(p.y);
        const float4 wv = coefficients[phases + 1 + (uint)((float)phases * (p.y - (float)py0))];
        const float4 wh = coefficients[(uint)((float)phases * (p.x - (float)px0))];
        float lo, hi;
        const float luma = clamp(blt_filter4x4(lumaDesc, srcWidth, px0, py0, wh, wv, &lo, &hi), 0.0f, 255.0f) / 255.0f;
        out[k] = blt_yuv_to_bgra(luma, (float2)(us[k], vs[k]), matrix, gamma);
    }
    blt_store_bgra4(blt_image_row(dst, y, dstPitch), x0, dstWidth, left, right, (uchar16)(out[0], out[1], out[2], out[3]));
}
