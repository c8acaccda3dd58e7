// Border fill of stabilisation output: pixels outside the valid rectangle
// [left, right) x [top, bottom) of src take the nearest pixel inside it; the
// rest is copied. Y as R/UnsignedInt8Norm, UV as RG/UnsignedInt8Norm (the
// rectangle in chroma samples). One work item per destination pixel.
//
// WarpFuseBorderFillBicubicYLDS: the luma plane moved by (dx, dy) pixels with
// Catmull-Rom bicubic interpolation, edge pixels repeated outside; each 16x16
// work group reads its 19x19 source pixels into local memory once.

#define VV2_BORDER_FILL_KERNEL(NAME, F)                                                                    \
    __kernel void NAME(__global const uchar* src, __global uchar* dst, int left, int top, int right,       \
                       int bottom) {                                                                       \
        const int2 d = (int2)(get_global_id(0), get_global_id(1));                                         \
        if (d.x >= qor_width_##F(dst) || d.y >= qor_height(dst)) return;                                   \
        const int2 s = clamp(d, (int2)(left, top), (int2)(right - 1, bottom - 1));                         \
        qor_write_##F(dst, d, qor_readi_##F(src, QOR_CLAMP_TO_EDGE, s));                                   \
    }

VV2_BORDER_FILL_KERNEL(WarpFuseBorderFillYNormalized, r_un8)
VV2_BORDER_FILL_KERNEL(WarpFuseBorderFillUVNormalized, rg_un8)

#define VV2_GROUP 16
#define VV2_TILE (VV2_GROUP + 3)

static float4 vv2_cubic_weights(float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (float4)(-0.5f * t3 + t2 - 0.5f * t, 1.5f * t3 - 2.5f * t2 + 1.0f, -1.5f * t3 + 2.0f * t2 + 0.5f * t,
                    0.5f * t3 - 0.5f * t2);
}

__kernel __attribute__((reqd_work_group_size(VV2_GROUP, VV2_GROUP, 1))) void WarpFuseBorderFillBicubicYLDS(
    __global const uchar* src, __global uchar* dst, float dx, float dy) {
    __local float tile[VV2_TILE * VV2_TILE];
    const float2 shift = floor((float2)(dx, dy));
    const float2 frac = (float2)(dx, dy) - shift;
    const int2 origin = (int2)(get_group_id(0), get_group_id(1)) * VV2_GROUP + convert_int2(shift) - 1;
    const int lx = get_local_id(0), ly = get_local_id(1);
    for (int k = ly * VV2_GROUP + lx; k < VV2_TILE * VV2_TILE; k += VV2_GROUP * VV2_GROUP)
        tile[k] = qor_readi_r_un8(src, QOR_CLAMP_TO_EDGE, origin + (int2)(k % VV2_TILE, k / VV2_TILE));
    barrier(CLK_LOCAL_MEM_FENCE);
    const int2 d = (int2)(get_global_id(0), get_global_id(1));
    if (d.x >= qor_width_r_un8(dst) || d.y >= qor_height(dst)) return;
    const float4 wx = vv2_cubic_weights(frac.x), wy = vv2_cubic_weights(frac.y);
    const float wxs[4] = {wx.x, wx.y, wx.z, wx.w}, wys[4] = {wy.x, wy.y, wy.z, wy.w};
    float sum = 0.0f;
    for (int j = 0; j < 4; ++j) {
        float row = 0.0f;
        for (int i = 0; i < 4; ++i) row += wxs[i] * tile[(ly + j) * VV2_TILE + lx + i];
        sum += wys[j] * row;
    }
    qor_write_r_un8(dst, d, sum);
}
