// Bilinear copy of a rectangle of one plane into a rectangle of another, one
// 32-bit word of a row per work item: 4 luma pixels (FMT_8) or 2 chroma
// pairs (FMT_8_8). The map (m, rs) takes normalised destination positions to
// normalised source positions. Only pixels inside the rectangle and the plane
// are written; a work-group wholly inside them stores whole words unguarded.

#ifdef FMT_8
#define BLT_SAMPLES 4
#define BLT_BYTES_PER_SAMPLE 1
#else
#define BLT_SAMPLES 2
#define BLT_BYTES_PER_SAMPLE 2
#endif

// The word of the samples from pixel x0 of row y on.
__attribute__((always_inline)) static inline uint blt_copy_word(qor_desc source, int x0, int y, int width, int height, float m0, float m1, float rs00,
                                 float rs01, float rs10, float rs11) {
    float dx = (float)x0 / (float)width;
    const float dy = (float)y / (float)height;
    const float step = 1.0f / (float)width;
    uint word = 0;
#pragma unroll
    for (int k = 0; k < BLT_SAMPLES; ++k) {
        const float2 p = (float2)(m0 + rs00 * dx + rs01 * dy, m1 + rs10 * dx + rs11 * dy);
#ifdef FMT_8
        word |= blt_byte(qor_read_r_un8_d(source, BLT_LINEAR_SAMPLER, p)) << (8 * k);
#else
        const float2 uv = qor_read_rg_un8_d(source, BLT_LINEAR_SAMPLER, p);
        word |= (blt_byte(uv.x) | blt_byte(uv.y) << 8) << (16 * k);
#endif
        dx += step;
    }
    return word;
}

// The same word through the column table (count columns from base) of a map without rotation.
__attribute__((always_inline)) static inline uint blt_table_word(qor_desc source, __global const int* columns,
                                                                 int count, int c, int y, int height, float m1,
                                                                 float rs11) {
    __global const uchar *r0, *r1;
    float b;
    blt_linear_rows(source, m1 + rs11 * ((float)y / (float)height), &r0, &r1, &b);
    uint word = 0;
#pragma unroll
    for (int k = 0; k < BLT_SAMPLES; ++k) {
        const int i0 = columns[c + k], i1 = columns[count + c + k];
        const float a = as_float(columns[2 * count + c + k]);
#ifdef FMT_8
        word |= blt_byte(blt_bilinear(r0, r1, i0, i1, a, b)) << (8 * k);
#else
        const uint u = blt_byte(blt_bilinear(r0, r1, 2 * i0, 2 * i1, a, b));
        const uint v = blt_byte(blt_bilinear(r0 + 1, r1 + 1, 2 * i0, 2 * i1, a, b));
        word |= (u | v << 8) << (16 * k);
#endif
    }
    return word;
}

// The word from the column table when the kernel has one, else from the map.
__attribute__((always_inline)) static inline uint blt_word(bool table, qor_desc source, __global const int* columns,
                                                           int count, int c, int x0, int y, int width, int height,
                                                           float m0, float m1, float rs00, float rs01, float rs10,
                                                           float rs11) {
    return table ? blt_table_word(source, columns, count, c, y, height, m1, rs11)
                 : blt_copy_word(source, x0, y, width, height, m0, m1, rs00, rs01, rs10, rs11);
}

// Both kernels' steps; table: whether columns holds the kernel's column table.
__attribute__((always_inline)) static inline void blt_copy_plane(bool table, __global const uchar* src,
                                                                 __global uchar* dst, int width, int height, int pitch,
                                                                 float m0, float m1, float rs00, float rs01, float rs10,
                                                                 float rs11, float left, float top, float right,
                                                                 float bottom, __global const int* columns, int count) {
    const int base = (int)left & ~3;
    const int x0 = BLT_SAMPLES * (int)get_global_id(0) + base;
    const int gy = get_global_id(1);
    const int y = (int)((float)gy + top);
    const qor_desc source = qor_load_desc(src);
    __global uchar* out = dst + (size_t)y * pitch + x0 * BLT_BYTES_PER_SAMPLE;

    const int groupX = BLT_SAMPLES * (int)(get_global_id(0) - get_local_id(0)) + base;
    const int groupY = gy - (int)get_local_id(1);
    if (blt_items_whole(groupX, groupX + BLT_SAMPLES * ((int)get_local_size(0) - 1), BLT_SAMPLES, width, left, right) &&
        blt_row_inside((int)((float)groupY + top), height, top, bottom) &&
        blt_row_inside((int)((float)(groupY + (int)get_local_size(1) - 1) + top), height, top, bottom)) {
        *(__global uint*)out =
            blt_word(table, source, columns, count, x0 - base, x0, y, width, height, m0, m1, rs00, rs01, rs10, rs11);
        // A barrier in this branch only makes PoCL run it as a work-item loop of its own.
        barrier(CLK_GLOBAL_MEM_FENCE);
    } else {
        if ((float)x0 >= left - 3.0f && (float)x0 < right && blt_row_inside(y, height, top, bottom)) {
            const int first = max(blt_first_inside(x0, left), -x0);
            const int end = min(min(blt_end_inside(x0, right), BLT_SAMPLES), width - x0);
            blt_store_word_bytes(out,
                                 blt_word(table, source, columns, count, x0 - base, x0, y, width, height, m0, m1, rs00,
                                          rs01, rs10, rs11),
                                 first * BLT_BYTES_PER_SAMPLE, end * BLT_BYTES_PER_SAMPLE);
        }
    }
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void CopyBlt(__global const uchar* restrict src, __global uchar* restrict dst, int width, int height, int pitch,
             float m0, float m1, float rs00, float rs01, float rs10, float rs11, float left, float top, float right,
             float bottom) {
    blt_copy_plane(false, src, dst, width, height, pitch, m0, m1, rs00, rs01, rs10, rs11, left, top, right, bottom, 0,
                   0);
}

// CopyBlt for maps without rotation (rs01 and rs10 zero): the source columns and their weights from
// columns, count pixel columns from the rectangle's left edge rounded down to 4. Larger groups than
// CopyBlt's run faster here.
__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void CopyBltTable(__global const uchar* restrict src, __global uchar* restrict dst, int width, int height, int pitch,
                  float m0, float m1, float rs00, float rs01, float rs10, float rs11, float left, float top,
                  float right, float bottom, __global const int* restrict columns, int count) {
    blt_copy_plane(true, src, dst, width, height, pitch, m0, m1, rs00, rs01, rs10, rs11, left, top, right, bottom,
                   columns, count);
}
