// Skin-tone histograms of hue (degrees), saturation and luma: local
// histograms per work-group, merged with atomic additions.

__attribute__((always_inline)) static inline void StCount(__local uint* hue, __local uint* sat, __local uint* luma,
                                                          float u, float v, float y) {
    const float du = u - 128.0f, dv = v - 128.0f;
    const float s = sqrt(du * du + dv * dv);
    const float h = atan2(dv, du) * 57.29577951308232f;
    const bool skinHue = h > 105.0f && h < 149.0f;
    const bool skinSat = s > 22.0f && s < 48.0f;
    const bool skinLuma = y > 72.0f && y < 184.0f;
    if (!skinLuma) return;
    if (skinHue && skinSat) atomic_inc(&luma[(int)y]);
    if (skinHue && s >= 0.0f && s < 128.0f) atomic_inc(&sat[(int)s]);
    if (skinSat && h >= 0.0f && h < 256.0f) atomic_inc(&hue[(int)h]);
}

__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void HistogramCollection(__global uint* histogram, __global const uchar* uvPlane, __global const uchar* yPlane,
                         int startX, int stopX, int startY, int stopY) {
    __local uint hue[256], sat[256], luma[256];
    const int l = (int)get_local_id(1) * 32 + (int)get_local_id(0);
    hue[l] = 0;
    sat[l] = 0;
    luma[l] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);
    const int j = (int)get_global_id(0);
    const int i = (int)get_global_id(1);
    if (j >= startX && j < stopX && i >= startY && i < stopY && j < qor_width_r_u32(uvPlane) &&
        i < qor_height(uvPlane) && 2 * i < qor_height(yPlane)) {
        const uint uv = ((__global const uint*)qor_row(uvPlane, i))[j];
        const uint t = ((__global const uint*)qor_row(yPlane, 2 * i))[j];
        const uint b = ((__global const uint*)qor_row(yPlane, min(2 * i + 1, qor_height(yPlane) - 1)))[j];
        const float y0 = (tovek_unpack0(t) + tovek_unpack1(t) + tovek_unpack0(b) + tovek_unpack1(b)) / 4.0f;
        const float y1 = (tovek_unpack2(t) + tovek_unpack3(t) + tovek_unpack2(b) + tovek_unpack3(b)) / 4.0f;
        StCount(hue, sat, luma, tovek_unpack0(uv), tovek_unpack1(uv), y0);
        StCount(hue, sat, luma, tovek_unpack2(uv), tovek_unpack3(uv), y1);
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (hue[l]) atomic_add(&histogram[l], hue[l]);
    if (sat[l]) atomic_add(&histogram[256 + l], sat[l]);
    if (luma[l]) atomic_add(&histogram[512 + l], luma[l]);
}
