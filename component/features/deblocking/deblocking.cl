// Deblocking: averaging of the boundaries' weights, and smoothing across the
// vertical and then the horizontal ones, luma and chroma. Averaging takes one
// work item per block (bx, by) of the block map (width / 8 x height / 8 from
// the Y plane), the removal passes one per span of a block row.

DBK_HELPER float dbk_mean_around(__global const float* m, int index, int mapWidth) {
    const int up = index - mapWidth;
    const int down = index + mapWidth;
    return dbk_mean9(m[up - 1], m[up], m[up + 1], m[index - 1], m[index], m[index + 1], m[down - 1], m[down],
                     m[down + 1]);
}

// Work item (i, j) averages a span of block row j.
DBK_KERNEL void DetectBlocksPass2(__global const float* restrict pWeightsVIn, __global const float* restrict pWeightsHIn,
                                  __global float* restrict pWeightsVOut, __global float* restrict pWeightsHOut,
                                  int blockMapWidth, int blockMapHeight) {
    const DbkSpan s = dbk_span(0, 0, 8 * blockMapWidth, 8 * blockMapHeight);
    if (s.by >= s.mapHeight) return;
    const int end = dbk_span_end(s, s.mapWidth);
    const bool innerRow = s.by > 0 && s.by < s.mapHeight - 1;
#pragma clang loop vectorize_width(8) interleave_count(1)
    for (int bx = s.bx0; bx < end; ++bx) {
        const int index = s.by * s.mapWidth + bx;
        const bool inner = innerRow && bx > 0 && bx < s.mapWidth - 1;
        pWeightsVOut[index] = inner ? dbk_mean_around(pWeightsVIn, index, s.mapWidth) : pWeightsVIn[index];
        pWeightsHOut[index] = inner ? dbk_mean_around(pWeightsHIn, index, s.mapWidth) : pWeightsHIn[index];
    }
}

// The block map drawing: the outline of block (bx, by) in white. Where the
// block on its left is smoothed in the same pass by another span's work item,
// which of the two writes the bytes they share last depends on the order of
// the work items.
DBK_HELPER void dbk_draw_block(__global uint* p, int stride, int bx, int by) {
    for (int r = 0; r < 8; ++r) {
        __global uint* row = p + (8 * by + r) * stride + 2 * bx;
        const bool whole = r == 0 || r == 7;
        row[0] = whole ? 0xFFFFFFFFu : row[0] | 0xFFu;
        row[1] = whole ? 0xFFFFFFFFu : row[1] | 0xFF000000u;
    }
}

DBK_HELPER ulong dbk_put_byte64(ulong v, int k, float f) {
    return (v & ~((ulong)0xFFu << (8 * k))) | ((ulong)dbk_byte(f) << (8 * k));
}
DBK_HELPER __global dbk_pair* dbk_pair_at(__global uint* p, int stride, int word, int y) {
    return (__global dbk_pair*)(p + y * stride + word);
}

// The smoothing weight of a luma boundary as dbk_luma_strength gives it, but 0
// where that is not above 0, in integer operations: a weight of 0 leaves every
// byte as it is, so a span smooths every boundary without a branch.
DBK_HELPER float dbk_luma_weight(int mode, float weight) {
    return as_float(max(as_int(weight), 0) & ((mode | -mode) >> 31));
}

// The vertical luma boundary of block (bx, by): in each of its eight rows the
// pixels 8bx + 4 .. 8bx + 11, one 64-bit word.
DBK_HELPER void dbk_vertical_luma(__global uint* p, int stride, int bx, int by, int mode, float w) {
#pragma unroll
    for (int r = 0; r < 8; ++r) {
        __global dbk_pair* at = dbk_pair_at(p, stride, 2 * bx + 1, 8 * by + r);
        const ulong v = *at;
        const DbkSmoothed s = dbk_smooth_luma(dbk_byte_of64(v, 1), dbk_byte_of64(v, 2), dbk_byte_of64(v, 3),
                                              dbk_byte_of64(v, 4), dbk_byte_of64(v, 5), dbk_byte_of64(v, 6), mode, w);
        *at = dbk_put_byte64(dbk_put_byte64(dbk_put_byte64(dbk_put_byte64(v, 2, s.p2), 3, s.p3), 4, s.p4), 5, s.p5);
    }
}

// The horizontal luma boundary of block (bx, by): rows 8by + 5 .. 8by + 10 of
// its eight columns, one 64-bit word per row.
DBK_HELPER void dbk_horizontal_luma(__global uint* p, int stride, int bx, int by, int mode, float w) {
    __global dbk_pair* r0 = dbk_pair_at(p, stride, 2 * bx, 8 * by + 5);
    __global dbk_pair* r1 = dbk_pair_at(p, stride, 2 * bx, 8 * by + 6);
    __global dbk_pair* r2 = dbk_pair_at(p, stride, 2 * bx, 8 * by + 7);
    __global dbk_pair* r3 = dbk_pair_at(p, stride, 2 * bx, 8 * by + 8);
    __global dbk_pair* r4 = dbk_pair_at(p, stride, 2 * bx, 8 * by + 9);
    __global dbk_pair* r5 = dbk_pair_at(p, stride, 2 * bx, 8 * by + 10);
    const ulong v0 = *r0, v1 = *r1, v2 = *r2, v3 = *r3, v4 = *r4, v5 = *r5;
    ulong o2 = v1, o3 = v2, o4 = v3, o5 = v4;
#pragma unroll
    for (int k = 0; k < 8; ++k) {
        const DbkSmoothed s = dbk_smooth_luma(dbk_byte_of64(v0, k), dbk_byte_of64(v1, k), dbk_byte_of64(v2, k),
                                              dbk_byte_of64(v3, k), dbk_byte_of64(v4, k), dbk_byte_of64(v5, k),
                                              mode, w);
        o2 = dbk_put_byte64(o2, k, s.p2);
        o3 = dbk_put_byte64(o3, k, s.p3);
        o4 = dbk_put_byte64(o4, k, s.p4);
        o5 = dbk_put_byte64(o5, k, s.p5);
    }
    *r1 = o2;
    *r2 = o3;
    *r3 = o4;
    *r4 = o5;
}

DBK_HELPER void dbk_luma(__global uint* p, int stride, int bx, int by, int mode, float w, bool horizontal) {
    if (horizontal)
        dbk_horizontal_luma(p, stride, bx, by, mode, w);
    else
        dbk_vertical_luma(p, stride, bx, by, mode, w);
}

// The luma boundaries of blocks bx0 .. end - 1 of block row by when drawing the
// block map: only those above 0 are smoothed and the outlines drawn, block by
// block in order, since they overlap the smoothed bytes. Called, not inlined:
// each kernel's compile makes one copy of this rare path.
static __attribute__((noinline)) void dbk_luma_span_drawn(__global uint* p, int stride, __global const int* flags,
                                                          __global const float* weights, int bx0, int end, int by,
                                                          bool horizontal) {
    for (int bx = bx0; bx < end; ++bx) {
        if (dbk_luma_strength(flags[bx], weights[bx]) > 0.0f) dbk_luma(p, stride, bx, by, flags[bx], weights[bx], horizontal);
        if (weights[bx] > 0.1f) dbk_draw_block(p, stride, bx, by);
    }
}

// The luma boundaries of blocks bx0 .. end - 1 of block row by. Every boundary
// is smoothed, with weight 0 where it is not above 0; when drawing, as above.
DBK_HELPER void dbk_luma_span(__global uint* p, int stride, __global const int* pFlag, __global const float* pWeights,
                              int bx0, int end, int by, int mapWidth, bool draw, bool horizontal) {
    __global const int* flags = pFlag + by * mapWidth;
    __global const float* weights = pWeights + by * mapWidth;
    if (!draw) {
#pragma clang loop vectorize(assume_safety) vectorize_width(8) interleave_count(1)
        for (int bx = bx0; bx < end; ++bx)
            dbk_luma(p, stride, bx, by, flags[bx], dbk_luma_weight(flags[bx], weights[bx]), horizontal);
        return;
    }
    dbk_luma_span_drawn(p, stride, flags, weights, bx0, end, by, horizontal);
}

// One row of a vertical chroma boundary: the new bytes 2 .. 5 of v (chroma
// columns 8bx + 6 .. 8bx + 9, U in the even bytes and V in the odd ones).
DBK_HELPER ulong dbk_smooth_chroma_row_v(ulong v, float wu, float wv) {
    ulong o = v;
#pragma unroll
    for (int k = 0; k < 2; ++k) {
        const float w = k == 0 ? wu : wv;
        const float c1 = dbk_byte_of64(v, k), c2 = dbk_byte_of64(v, k + 2);
        const float c3 = dbk_byte_of64(v, k + 4), c4 = dbk_byte_of64(v, k + 6);
        o = dbk_put_byte64(o, k + 2, dbk_smooth_chroma(c1, c2, c3, w));
        o = dbk_put_byte64(o, k + 4, dbk_smooth_chroma(c4, c3, c2, w));
    }
    return o;
}

// The chroma boundary in the eight rows of chroma block row by between words
// word and word + 1 (chroma columns 8bx + 6 .. 8bx + 9 for word 4bx + 3), each
// row one 64-bit word read once; written only where boundary holds. A weight
// of 0 leaves a component's bytes as they are.
DBK_HELPER void dbk_vertical_chroma(__global uint* p, int stride, int word, int by, bool boundary) {
    __global dbk_pair* r0 = dbk_pair_at(p, stride, word, 8 * by);
    __global dbk_pair* r1 = dbk_pair_at(p, stride, word, 8 * by + 1);
    __global dbk_pair* r2 = dbk_pair_at(p, stride, word, 8 * by + 2);
    __global dbk_pair* r3 = dbk_pair_at(p, stride, word, 8 * by + 3);
    __global dbk_pair* r4 = dbk_pair_at(p, stride, word, 8 * by + 4);
    __global dbk_pair* r5 = dbk_pair_at(p, stride, word, 8 * by + 5);
    __global dbk_pair* r6 = dbk_pair_at(p, stride, word, 8 * by + 6);
    __global dbk_pair* r7 = dbk_pair_at(p, stride, word, 8 * by + 7);
    const ulong v0 = *r0, v1 = *r1, v2 = *r2, v3 = *r3, v4 = *r4, v5 = *r5, v6 = *r6, v7 = *r7;
    DbkChromaMeasure mu = dbk_chroma_start(), mv = dbk_chroma_start();
    dbk_chroma_line(&mu, dbk_byte_of64(v0, 0), dbk_byte_of64(v0, 2), dbk_byte_of64(v0, 4), dbk_byte_of64(v0, 6));
    dbk_chroma_line(&mu, dbk_byte_of64(v1, 0), dbk_byte_of64(v1, 2), dbk_byte_of64(v1, 4), dbk_byte_of64(v1, 6));
    dbk_chroma_line(&mu, dbk_byte_of64(v2, 0), dbk_byte_of64(v2, 2), dbk_byte_of64(v2, 4), dbk_byte_of64(v2, 6));
    dbk_chroma_line(&mu, dbk_byte_of64(v3, 0), dbk_byte_of64(v3, 2), dbk_byte_of64(v3, 4), dbk_byte_of64(v3, 6));
    dbk_chroma_line(&mu, dbk_byte_of64(v4, 0), dbk_byte_of64(v4, 2), dbk_byte_of64(v4, 4), dbk_byte_of64(v4, 6));
    dbk_chroma_line(&mu, dbk_byte_of64(v5, 0), dbk_byte_of64(v5, 2), dbk_byte_of64(v5, 4), dbk_byte_of64(v5, 6));
    dbk_chroma_line(&mu, dbk_byte_of64(v6, 0), dbk_byte_of64(v6, 2), dbk_byte_of64(v6, 4), dbk_byte_of64(v6, 6));
    dbk_chroma_line(&mu, dbk_byte_of64(v7, 0), dbk_byte_of64(v7, 2), dbk_byte_of64(v7, 4), dbk_byte_of64(v7, 6));
    dbk_chroma_line(&mv, dbk_byte_of64(v0, 1), dbk_byte_of64(v0, 3), dbk_byte_of64(v0, 5), dbk_byte_of64(v0, 7));
    dbk_chroma_line(&mv, dbk_byte_of64(v1, 1), dbk_byte_of64(v1, 3), dbk_byte_of64(v1, 5), dbk_byte_of64(v1, 7));
    dbk_chroma_line(&mv, dbk_byte_of64(v2, 1), dbk_byte_of64(v2, 3), dbk_byte_of64(v2, 5), dbk_byte_of64(v2, 7));
    dbk_chroma_line(&mv, dbk_byte_of64(v3, 1), dbk_byte_of64(v3, 3), dbk_byte_of64(v3, 5), dbk_byte_of64(v3, 7));
    dbk_chroma_line(&mv, dbk_byte_of64(v4, 1), dbk_byte_of64(v4, 3), dbk_byte_of64(v4, 5), dbk_byte_of64(v4, 7));
    dbk_chroma_line(&mv, dbk_byte_of64(v5, 1), dbk_byte_of64(v5, 3), dbk_byte_of64(v5, 5), dbk_byte_of64(v5, 7));
    dbk_chroma_line(&mv, dbk_byte_of64(v6, 1), dbk_byte_of64(v6, 3), dbk_byte_of64(v6, 5), dbk_byte_of64(v6, 7));
    dbk_chroma_line(&mv, dbk_byte_of64(v7, 1), dbk_byte_of64(v7, 3), dbk_byte_of64(v7, 5), dbk_byte_of64(v7, 7));
    const float wu = dbk_chroma_weight(mu), wv = dbk_chroma_weight(mv);
    if (!boundary) return;
    *r0 = dbk_smooth_chroma_row_v(v0, wu, wv);
    *r1 = dbk_smooth_chroma_row_v(v1, wu, wv);
    *r2 = dbk_smooth_chroma_row_v(v2, wu, wv);
    *r3 = dbk_smooth_chroma_row_v(v3, wu, wv);
    *r4 = dbk_smooth_chroma_row_v(v4, wu, wv);
    *r5 = dbk_smooth_chroma_row_v(v5, wu, wv);
    *r6 = dbk_smooth_chroma_row_v(v6, wu, wv);
    *r7 = dbk_smooth_chroma_row_v(v7, wu, wv);
}

// The chroma boundary below chroma block (bx, by): chroma rows 8by + 6 ..
// 8by + 9 of its eight columns, two 64-bit words per row (words 4bx .. 4bx + 3).
DBK_HELPER void dbk_horizontal_chroma(__global uint* p, int stride, int bx, int by) {
    const int y0 = 8 * by + 6;
    DbkChromaMeasure m[2] = {dbk_chroma_start(), dbk_chroma_start()};
    ulong v[4][2];
#pragma unroll
    for (int i = 0; i < 4; ++i)
#pragma unroll
        for (int h = 0; h < 2; ++h) v[i][h] = *dbk_pair_at(p, stride, 4 * bx + 2 * h, y0 + i);
    // Word by word, each word's two samples of a component in turn.
#pragma unroll
    for (int j = 0; j < 4; ++j)
#pragma unroll
        for (int b = 0; b < 4; ++b) {
            const int k = 4 * (j & 1) + b;
            dbk_chroma_line(&m[b & 1], dbk_byte_of64(v[0][j >> 1], k), dbk_byte_of64(v[1][j >> 1], k),
                            dbk_byte_of64(v[2][j >> 1], k), dbk_byte_of64(v[3][j >> 1], k));
        }
    const float w[2] = {dbk_chroma_weight(m[0]), dbk_chroma_weight(m[1])};
#pragma unroll
    for (int h = 0; h < 2; ++h) {
        ulong o2 = v[1][h], o3 = v[2][h];
#pragma unroll
        for (int k = 0; k < 8; ++k) {
            const float c1 = dbk_byte_of64(v[0][h], k), c2 = dbk_byte_of64(v[1][h], k);
            const float c3 = dbk_byte_of64(v[2][h], k), c4 = dbk_byte_of64(v[3][h], k);
            o2 = dbk_put_byte64(o2, k, dbk_smooth_chroma(c1, c2, c3, w[k & 1]));
            o3 = dbk_put_byte64(o3, k, dbk_smooth_chroma(c4, c3, c2, w[k & 1]));
        }
        *dbk_pair_at(p, stride, 4 * bx + 2 * h, y0 + 1) = o2;
        *dbk_pair_at(p, stride, 4 * bx + 2 * h, y0 + 2) = o3;
    }
}

// The chroma boundaries of chroma blocks bx0 .. end - 1 of chroma block row
// by. Vertical ones in a loop over the row's 64-bit words from word 4bx0 + 1,
// every other one a boundary's: lanes that read contiguous words and store
// under a mask (one lane per boundary reads and writes words four apart,
// which are gathered and scattered).
DBK_HELPER void dbk_chroma_span(__global uint* p, int stride, int bx0, int end, int by, bool horizontal) {
    if (horizontal) {
#pragma clang loop vectorize(assume_safety) vectorize_width(8) interleave_count(1)
        for (int bx = bx0; bx < end; ++bx) dbk_horizontal_chroma(p, stride, bx, by);
        return;
    }
#pragma clang loop vectorize(assume_safety) vectorize_width(8) interleave_count(1)
    for (int m = 2 * bx0; m < 2 * end; ++m) dbk_vertical_chroma(p, stride, 2 * m + 1, by, (m & 1) != 0);
}

// A work item's luma span, called, not inlined: PoCL's launchers each inline
// a kernel's body, so its compile makes the body's code three times and a
// called function's once. With 512-bit vectors, as in a kernel.
#define DBK_SPAN_FN static __attribute__((noinline, min_vector_width(512)))

DBK_SPAN_FN void dbk_vertical_luma_span(__global uint* restrict p, int stride, __global const int* restrict pFlag,
                                        __global const float* restrict pWeights, int bx0, int end, int by,
                                        int mapWidth, bool draw) {
    dbk_luma_span(p, stride, pFlag, pWeights, bx0, end, by, mapWidth, draw, false);
}

DBK_SPAN_FN void dbk_horizontal_luma_span(__global uint* restrict p, int stride, __global const int* restrict pFlag,
                                          __global const float* restrict pWeights, int bx0, int end, int by,
                                          int mapWidth, bool draw) {
    dbk_luma_span(p, stride, pFlag, pWeights, bx0, end, by, mapWidth, draw, true);
}

DBK_KERNEL void VerticalRemoval(__global uint* restrict pInOut, __global uint* restrict pChromaInOut,
                                __global const int* restrict pFlag, __global const float* restrict pWeights,
                                int width, int height, int strideY, int strideUV, int startX, int startY,
                                int tweakParam) {
    const DbkSpan s = dbk_span(startX, startY, width, height);
    if (s.by >= s.mapHeight) return;
    dbk_vertical_luma_span(pInOut, strideY, pFlag, pWeights, s.bx0, dbk_span_end(s, s.mapWidth - 1), s.by, s.mapWidth,
                           tweakParam != 0);
    if (s.by < s.mapHeight / 2)
        dbk_chroma_span(pChromaInOut, strideUV, s.bx0, dbk_span_end(s, s.mapWidth / 2 - 1), s.by, false);
}

DBK_KERNEL void HorisontalRemoval(__global uint* restrict pInOut, __global uint* restrict pChromaInOut,
                                  __global const int* restrict pFlag, __global const float* restrict pWeights,
                                  int width, int height, int strideY, int strideUV, int startX, int startY,
                                  int tweakParam) {
    const DbkSpan s = dbk_span(startX, startY, width, height);
    if (s.by < s.mapHeight - 1)
        dbk_horizontal_luma_span(pInOut, strideY, pFlag, pWeights, s.bx0, dbk_span_end(s, s.mapWidth), s.by,
                                 s.mapWidth, tweakParam != 0);
    if (s.by < s.mapHeight / 2 - 1)
        dbk_chroma_span(pChromaInOut, strideUV, s.bx0, dbk_span_end(s, s.mapWidth / 2), s.by, true);
}
