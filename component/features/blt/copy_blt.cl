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

#ifndef FMT_8
// The chroma sample of column c of a table whose columns are width apart (CopyBltTable's words)
// from rows r0 and r1 (b the weight of r1).
static inline ushort blt_table_sample(__global const uchar* r0, __global const uchar* r1,
                                      __global const int* restrict columns, int width, size_t c, float b) {
    float u, v;
    blt_pair_chroma(r0, r1, columns[c], (uint)(columns + width)[c], (uint)(columns + 2 * width)[c],
                    as_float((columns + 3 * width)[c]), b, &u, &v);
    return (ushort)(blt_byte(u) | blt_byte(v) << 8);
}
#endif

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
typedef ulong __attribute__((aligned(1))) blt_unaligned_ulong;

// Quads a vector of blt_table_quads holds.
#define BLT_QUAD_LANES 16

// Table columns [first, end) into out, in a loop the compiler vectorises.
static inline void blt_table_samples(__global const uchar* r0, __global const uchar* r1,
                                     __global const int* restrict columns, int width, float b,
                                     __global ushort* restrict out, int first, int end) {
#pragma clang loop vectorize_width(16) interleave_count(1)
    for (int c = first; c < end; ++c) out[c] = blt_table_sample(r0, r1, columns, width, c, b);
}

// Quads n of a run (first <= n < end) whose texel pairs advance six texels a quad from texel 0 of
// rows r0 and r1: sample 4n's pair starts at texel 6n or one back, 4n + 1's at 6n + 1, 4n + 2's at
// 6n + 3 or one back, 4n + 3's at 6n + 4, each pair's second texel the next one (shifts 0 and 16).
// q and a: the run's first texels (left + 6n on) and weights, sample k's of quad n at
// k * quads + n. The pairs come from two runs of 32-bit words, from texel 0 and from texel -1,
// three words of each a quad, which the compiler reads as whole vectors and shuffles instead of
// gathering them.
__attribute__((noinline)) static void blt_table_quads(
    __global const uchar* restrict r0, __global const uchar* restrict r1, __global const int* restrict q,
    __global const int* restrict a, int quads, int left, float b, __global blt_unaligned_ulong* restrict out,
    size_t first, size_t end) {
    __global const blt_unaligned_uint* restrict even0 = (__global const blt_unaligned_uint*)r0;
    __global const blt_unaligned_uint* restrict odd0 = (__global const blt_unaligned_uint*)(r0 - 2);
    __global const blt_unaligned_uint* restrict even1 = (__global const blt_unaligned_uint*)r1;
    __global const blt_unaligned_uint* restrict odd1 = (__global const blt_unaligned_uint*)(r1 - 2);
#pragma clang loop vectorize(assume_safety) vectorize_width(BLT_QUAD_LANES) interleave_count(1)
    for (size_t n = first; n < end; ++n) {
        const size_t w = 3 * n;
        const uint e00 = even0[w], e01 = even0[w + 1], e02 = even0[w + 2];
        const uint o00 = odd0[w], o01 = odd0[w + 1], o02 = odd0[w + 2];
        const uint e10 = even1[w], e11 = even1[w + 1], e12 = even1[w + 2];
        const uint o10 = odd1[w], o11 = odd1[w + 1], o12 = odd1[w + 2];
        const int at = left + 6 * (int)n;
        const bool back0 = q[n] != at, back2 = q[2 * quads + n] != at + 3;
        float u0, v0, u1, v1, u2, v2, u3, v3;
        blt_chroma_words(back0 ? o00 : e00, back0 ? o10 : e10, 0, 16, as_float(a[n]), b, &u0, &v0);
        blt_chroma_words(o01, o11, 0, 16, as_float(a[quads + n]), b, &u1, &v1);
        blt_chroma_words(back2 ? e01 : o02, back2 ? e11 : o12, 0, 16, as_float(a[2 * quads + n]), b, &u2, &v2);
        blt_chroma_words(e02, e12, 0, 16, as_float(a[3 * quads + n]), b, &u3, &v3);
        const uint lo = blt_byte(u0) | blt_byte(v0) << 8 | blt_byte(u1) << 16 | blt_byte(v1) << 24;
        const uint hi = blt_byte(u2) | blt_byte(v2) << 8 | blt_byte(u3) << 16 | blt_byte(v3) << 24;
        out[n] = (ulong)lo | (ulong)hi << 32;
    }
}

// CopyBltTable's chroma samples, a span of span columns of a row per work item (fewer at the row's
// end). The runQuads quads of columns from runFirst on, whose pairs start at texel runLeft
// (at least 1) and advance as blt_table_quads takes them, go through blt_table_quads (a quad is
// made by the span that holds its first column); the other columns through the table.
__kernel void CopyBltTableRun(__global const uchar* restrict src, __global uchar* restrict dst, int height, int pitch,
                              float m1, float rs11, __global const int* restrict columns, int left, int top, int width,
                              int span, int runFirst, int runQuads, int runLeft) {
    const int first = (int)get_global_id(0) * span, end = min(first + span, width);
    const int y = top + (int)get_global_id(1);
    __global const uchar *r0, *r1;
    float b;
    blt_linear_rows(qor_load_desc(src), m1 + rs11 * ((float)y / (float)height), &r0, &r1, &b);
    __global ushort* out = (__global ushort*)(dst + (size_t)y * pitch) + left;
    const int quadsFirst = clamp((first - runFirst + 3) >> 2, 0, runQuads);
    const int quadsEnd = clamp((end - runFirst + 3) >> 2, quadsFirst, runQuads);
    const int headEnd = clamp(runFirst, first, end);
    const int tailFirst = clamp(runFirst + 4 * runQuads, headEnd, end);
    blt_table_samples(r0, r1, columns, width, b, out, first, headEnd);
    // Whole vectors of quads: the last one moves back over quads of the one before it, which it
    // writes again with the same bytes.
    const int whole = (quadsEnd - quadsFirst) & ~(BLT_QUAD_LANES - 1);
    __global const int* q = columns + runFirst;
    __global const int* a = columns + 3 * width + runFirst;
    __global blt_unaligned_ulong* quads = (__global blt_unaligned_ulong*)(out + runFirst);
    blt_table_quads(r0 + 2 * runLeft, r1 + 2 * runLeft, q, a, runQuads, runLeft, b, quads, quadsFirst,
                    quadsFirst + whole);
    if (quadsFirst + whole < quadsEnd)
        blt_table_quads(r0 + 2 * runLeft, r1 + 2 * runLeft, q, a, runQuads, runLeft, b, quads,
                        whole > 0 ? quadsEnd - BLT_QUAD_LANES : quadsFirst, quadsEnd);
    blt_table_samples(r0, r1, columns, width, b, out, tailFirst, end);
}
#endif
