// ScalingBicubic: scales a luma plane (R/UnsignedInt8) to the size of dst,
// one work item per destination pixel. Catmull-Rom weights (a = -0.5) over the
// 4x4 source pixels around the pixel-centre position, clamped to the edge;
// rounded to nearest and saturated.

static float4 vv2_cubic_weights(float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (float4)(-0.5f * t3 + t2 - 0.5f * t, 1.5f * t3 - 2.5f * t2 + 1.0f, -1.5f * t3 + 2.0f * t2 + 0.5f * t,
                    0.5f * t3 - 0.5f * t2);
}

__kernel void ScalingBicubic(__global const uchar* src, __global uchar* dst) {
    const int2 d = (int2)(get_global_id(0), get_global_id(1));
    const int2 dstSize = qor_size_r_u8(dst), srcSize = qor_size_r_u8(src);
    if (d.x >= dstSize.x || d.y >= dstSize.y) return;
    const float2 s = (convert_float2(d) + 0.5f) * convert_float2(srcSize) / convert_float2(dstSize) - 0.5f;
    const float2 base = floor(s);
    const int2 i0 = convert_int2(base) - 1;
    const float4 wx = vv2_cubic_weights(s.x - base.x), wy = vv2_cubic_weights(s.y - base.y);
    const float wxs[4] = {wx.x, wx.y, wx.z, wx.w}, wys[4] = {wy.x, wy.y, wy.z, wy.w};
    float sum = 0.0f;
    for (int j = 0; j < 4; ++j) {
        float row = 0.0f;
        for (int i = 0; i < 4; ++i)
            row += wxs[i] * (float)qor_readi_r_u8(src, QOR_CLAMP_TO_EDGE, i0 + (int2)(i, j));
        sum += wys[j] * row;
    }
    qor_write_r_u8(dst, d, convert_uint_sat_rte(sum));
}
