// Bilinear copy of a rectangle of one plane into a rectangle of another, one
// 32-bit word of a row per work item: 4 luma pixels (FMT_8) or 2 chroma
// pairs (FMT_8_8). The map (m, rs) takes normalised destination positions to
// normalised source positions. Only pixels inside the rectangle and the plane
// are written.

#ifdef FMT_8
#define BLT_SAMPLES 4
#define BLT_BYTES_PER_SAMPLE 1
#else
#define BLT_SAMPLES 2
#define BLT_BYTES_PER_SAMPLE 2
#endif

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void CopyBlt(__global const uchar* src, __global uchar* dst, int width, int height, int pitch, float m0, float m1,
             float rs00, float rs01, float rs10, float rs11, float left, float top, float right, float bottom) {
    const int gx = get_global_id(0);
    const int gy = get_global_id(1);
    const int y = (int)((float)gy + top);
    const int x0 = BLT_SAMPLES * gx + ((int)left & ~3);
    if ((float)x0 < left - 3.0f || (float)y < top || (float)x0 >= right || (float)y >= bottom) return;
    if (y < 0 || y >= height) return;

    const qor_desc source = qor_load_desc(src);
    float2 d = (float2)((float)x0 / (float)width, (float)y / (float)height);
    const float step = 1.0f / (float)width;
    uchar bytes[4];
#ifdef FMT_8
    float dx[4];
    for (int k = 0; k < 4; ++k) {
        dx[k] = d.x;
        d.x += step;
    }
    const float4 x = vload4(0, dx);
    const float4 luma = qor_read4_r_un8_d(source, BLT_LINEAR_SAMPLER, m0 + rs00 * x + rs01 * d.y,
                                          m1 + rs10 * x + rs11 * d.y);
    vstore4(blt_to_bytes4(luma), 0, bytes);
#else
    for (int k = 0; k < BLT_SAMPLES; ++k) {
        const float2 p = (float2)(m0 + rs00 * d.x + rs01 * d.y, m1 + rs10 * d.x + rs11 * d.y);
        const float2 uv = qor_read_rg_un8_d(source, BLT_LINEAR_SAMPLER, p);
        bytes[2 * k] = blt_to_byte(uv.x);
        bytes[2 * k + 1] = blt_to_byte(uv.y);
        d.x += step;
    }
#endif

    const int first = max(blt_first_inside(x0, left), -x0);
    const int end = min(min(blt_end_inside(x0, right), BLT_SAMPLES), width - x0);
    blt_store_bytes(dst + (size_t)y * pitch + x0 * BLT_BYTES_PER_SAMPLE, vload4(0, bytes),
                    first * BLT_BYTES_PER_SAMPLE, end * BLT_BYTES_PER_SAMPLE);
}
