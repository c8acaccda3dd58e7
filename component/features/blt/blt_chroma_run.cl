// The chroma plane's bilinear table form (CopyBltExTable's columns), shared by the plane copy's
// program and the table scaler's, which makes the chroma in the luma's launch.

// The chroma sample of column c of a table whose columns are width apart (CopyBltTable's words)
// from rows r0 and r1 (b the weight of r1).
static inline ushort blt_table_sample(__global const uchar* r0, __global const uchar* r1,
                                      __global const int* restrict columns, int width, size_t c, float b) {
    float u, v;
    blt_pair_chroma(r0, r1, columns[c], (uint)(columns + width)[c], (uint)(columns + 2 * width)[c],
                    as_float((columns + 3 * width)[c]), b, &u, &v);
    return (ushort)(blt_byte(u) | blt_byte(v) << 8);
}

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
__attribute__((noinline, min_vector_width(512))) static void blt_table_quads(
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

// CopyBltTable's chroma samples of columns [first, end) of destination row y (its source rows
// through the map's m1 and rs11). The runQuads quads of columns from runFirst on,
// whose pairs start at texel runLeft (at least 1) and advance as blt_table_quads takes them, go
// through blt_table_quads (a quad is made by the call that holds its first column); the other
// columns through the table.
static inline void blt_chroma_run_span(__global const uchar* restrict src, __global uchar* restrict dst, int height,
                                       int pitch, float m1, float rs11, __global const int* restrict columns,
                                       int left, int y, int width, int runFirst, int runQuads, int runLeft,
                                       int first, int end) {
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
