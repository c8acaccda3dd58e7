// Bilinear copy of a rectangle of one plane into a rectangle of another, one
// 32-bit word of a row per work item: 4 luma pixels (FMT_8) or 2 chroma
// pairs (FMT_8_8). The map (m, rs) takes normalised destination positions to
// normalised source positions. Only pixels inside the rectangle and the plane
// are written; a work-group wholly inside them stores whole words unguarded.
// The table form for maps without rotation runs over the samples written.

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

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void CopyBlt(__global const uchar* restrict src, __global uchar* restrict dst, int width, int height, int pitch,
             float m0, float m1, float rs00, float rs01, float rs10, float rs11, float left, float top, float right,
             float bottom) {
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
        *(__global uint*)out = blt_copy_word(source, x0, y, width, height, m0, m1, rs00, rs01, rs10, rs11);
        // A barrier in this branch only makes PoCL run it as a work-item loop of its own.
        barrier(CLK_GLOBAL_MEM_FENCE);
    } else {
        if ((float)x0 >= left - 3.0f && (float)x0 < right && blt_row_inside(y, height, top, bottom)) {
            const int first = max(blt_first_inside(x0, left), -x0);
            const int end = min(min(blt_end_inside(x0, right), BLT_SAMPLES), width - x0);
            blt_store_word_bytes(out, blt_copy_word(source, x0, y, width, height, m0, m1, rs00, rs01, rs10, rs11),
                                 first * BLT_BYTES_PER_SAMPLE, end * BLT_BYTES_PER_SAMPLE);
        }
    }
}

// CopyBlt for maps without rotation (rs01 and rs10 zero) over the width samples of rows from
// (left, top) on, one sample per work item (groups of one row, see blt_group_first). columns: for
// each column words k * width + x, k = 0..3 (q, s0, s1, a as float bits) of its texel pair.
__kernel void CopyBltTable(__global const uchar* restrict src, __global uchar* restrict dst, int height, int pitch,
                           float m1, float rs11, __global const int* restrict columns, int left, int top, int width) {
    const size_t x0 = blt_group_first(width), lx = get_local_id(0);
    const int y = top + (int)get_global_id(1);
    __global const uchar *r0, *r1;
    float b;
    blt_linear_rows(qor_load_desc(src), m1 + rs11 * ((float)y / (float)height), &r0, &r1, &b);
    __global const int* w = columns + x0;
    __global uchar* row = dst + (size_t)y * pitch;
#ifdef FMT_8
    const int q = w[lx];
    const uint s0 = (uint)(w + width)[lx], s1 = (uint)(w + 2 * width)[lx];
    const float a = as_float((w + 3 * width)[lx]);
    (row + left + x0)[lx] = (uchar)blt_byte(blt_pair_luma(r0, r1, q, s0, s1, a, b));
#else
    ((__global ushort*)row + left + x0)[lx] = blt_table_sample(r0, r1, w, width, lx, b);
#endif
}

#ifndef FMT_8
// CopyBltTable's chroma samples, a span of span columns of a row per work item (fewer at the row's
// end), with the run of quads blt_chroma_run_span takes.
__kernel void CopyBltTableRun(__global const uchar* restrict src, __global uchar* restrict dst, int height, int pitch,
                              float m1, float rs11, __global const int* restrict columns, int left, int top, int width,
                              int span, int runFirst, int runQuads, int runLeft) {
    const int first = (int)get_global_id(0) * span;
    blt_chroma_run_span(src, dst, height, pitch, m1, rs11, columns, left, top + (int)get_global_id(1), width, runFirst,
                        runQuads, runLeft, first, min(first + span, width));
}
#endif
