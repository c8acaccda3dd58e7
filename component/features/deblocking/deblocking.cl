// Deblocking: averaging of the boundaries' weights, and smoothing across the
// vertical and then the horizontal ones, luma and chroma. One work item per
// block (bx, by) of the block map (width / 8 x height / 8 from the Y plane).

DBK_HELPER float dbk_mean_around(__global const float* m, int index, int mapWidth) {
    const int up = index - mapWidth;
    const int down = index + mapWidth;
    return dbk_mean9(m[up - 1], m[up], m[up + 1], m[index - 1], m[index], m[index + 1], m[down - 1], m[down],
                     m[down + 1]);
}

DBK_KERNEL void DetectBlocksPass2(__global const float* restrict pWeightsVIn, __global const float* restrict pWeightsHIn,
                                  __global float* restrict pWeightsVOut, __global float* restrict pWeightsHOut,
                                  int blockMapWidth, int blockMapHeight) {
    const int bx = (int)get_global_id(0);
    const int by = (int)get_global_id(1);
    if (bx >= blockMapWidth || by >= blockMapHeight) return;
    const int index = by * blockMapWidth + bx;
    const bool inner = bx > 0 && bx < blockMapWidth - 1 && by > 0 && by < blockMapHeight - 1;
    pWeightsVOut[index] = inner ? dbk_mean_around(pWeightsVIn, index, blockMapWidth) : pWeightsVIn[index];
    pWeightsHOut[index] = inner ? dbk_mean_around(pWeightsHIn, index, blockMapWidth) : pWeightsHIn[index];
}

// The block map drawing: the outline of block (bx, by) in white. Where the
// block on its left is smoothed in the same pass, which of the two writes the
// bytes they share last depends on the order of the work items.
DBK_HELPER void dbk_draw_block(__global uint* p, int stride, int bx, int by) {
    for (int r = 0; r < 8; ++r) {
        __global uint* row = p + (8 * by + r) * stride + 2 * bx;
        const bool whole = r == 0 || r == 7;
        row[0] = whole ? 0xFFFFFFFFu : row[0] | 0xFFu;
        row[1] = whole ? 0xFFFFFFFFu : row[1] | 0xFF000000u;
    }
}

// The chroma weight of one component of a vertical boundary, from the words
// a and b (chroma columns 8bx + 6 .. 8bx + 9) of its eight rows; k = 0 U, 1 V.
DBK_HELPER float dbk_chroma_weight_v(__global const uint* p, int stride, int word, int y0, int k) {
    DbkChromaMeasure m = dbk_chroma_start();
    for (int r = 0; r < 8; ++r) {
        const uint a = p[(y0 + r) * stride + word];
        const uint b = p[(y0 + r) * stride + word + 1];
        dbk_chroma_line(&m, dbk_byte_of(a, k), dbk_byte_of(a, k + 2), dbk_byte_of(b, k), dbk_byte_of(b, k + 2));
    }
    return dbk_chroma_weight(m);
}

// The smoothing weight of a luma boundary as dbk_luma_strength gives it, but 0
// where that is not above 0, in integer operations: a weight of 0 leaves every
// byte as it is, so an inner group smooths every boundary without a branch.
DBK_HELPER float dbk_luma_weight(int mode, float weight) {
    return as_float(max(as_int(weight), 0) & ((mode | -mode) >> 31));
}

// Eight luma bytes as one 64-bit word at a 4-byte boundary: one load and one
// store per row, where two words' like stores are packed by PoCL into a short
// vector that stops the vectoriser.
typedef ulong __attribute__((aligned(4))) dbk_pair;

DBK_HELPER float dbk_byte_of64(ulong v, int k) { return (float)(uint)((v >> (8 * k)) & 0xFFu); }
DBK_HELPER ulong dbk_put_byte64(ulong v, int k, float f) {
    return (v & ~((ulong)0xFFu << (8 * k))) | ((ulong)dbk_byte(f) << (8 * k));
}

// One row of the vertical luma boundary in the eight pixels at p (8bx + 4 .. 8bx + 11).
DBK_HELPER void dbk_smooth_luma_row_v(__global dbk_pair* p, int mode, float w) {
    const ulong v = *p;
    const DbkSmoothed s = dbk_smooth_luma(dbk_byte_of64(v, 1), dbk_byte_of64(v, 2), dbk_byte_of64(v, 3),
                                          dbk_byte_of64(v, 4), dbk_byte_of64(v, 5), dbk_byte_of64(v, 6), mode, w);
    *p = dbk_put_byte64(dbk_put_byte64(dbk_put_byte64(dbk_put_byte64(v, 2, s.p2), 3, s.p3), 4, s.p4), 5, s.p5);
}

// The vertical luma boundary of block (bx, by), bx = x0 + lx: indexed from the
// group's first column, so that PoCL's vectorised work-item loop reads whole words.
DBK_HELPER void dbk_vertical_luma(__global uint* p, int stride, __global const int* pFlag,
                                  __global const float* pWeights, size_t x0, size_t lx, int by, int mapWidth) {
    const size_t row = (size_t)by * (size_t)mapWidth + x0;
    const int mode = (pFlag + row)[lx];
    const float w = dbk_luma_weight(mode, (pWeights + row)[lx]);
    __global uint* words = p + (size_t)(8 * by) * (size_t)stride + 2 * x0 + 1;
#pragma unroll
    for (int r = 0; r < 8; ++r)
        dbk_smooth_luma_row_v((__global dbk_pair*)(words + (size_t)r * (size_t)stride) + lx, mode, w);
}

// The horizontal luma boundary of block (bx, by), bx = x0 + lx: rows 8by + 5 ..
// 8by + 10 of its eight columns, one 64-bit word per row.
DBK_HELPER void dbk_horizontal_luma(__global uint* p, int stride, __global const int* pFlag,
                                    __global const float* pWeights, size_t x0, size_t lx, int by, int mapWidth) {
    const size_t row = (size_t)by * (size_t)mapWidth + x0;
    const int mode = (pFlag + row)[lx];
    const float w = dbk_luma_weight(mode, (pWeights + row)[lx]);
    __global uint* words = p + (size_t)(8 * by + 5) * (size_t)stride + 2 * x0;
    __global dbk_pair* r[6];
    ulong v[6];
#pragma unroll
    for (int i = 0; i < 6; ++i) {
        r[i] = (__global dbk_pair*)(words + (size_t)i * (size_t)stride) + lx;
        v[i] = *r[i];
    }
    ulong o2 = v[1], o3 = v[2], o4 = v[3], o5 = v[4];
#pragma unroll
    for (int k = 0; k < 8; ++k) {
        const DbkSmoothed s = dbk_smooth_luma(dbk_byte_of64(v[0], k), dbk_byte_of64(v[1], k), dbk_byte_of64(v[2], k),
                                              dbk_byte_of64(v[3], k), dbk_byte_of64(v[4], k), dbk_byte_of64(v[5], k),
                                              mode, w);
        o2 = dbk_put_byte64(o2, k, s.p2);
        o3 = dbk_put_byte64(o3, k, s.p3);
        o4 = dbk_put_byte64(o4, k, s.p4);
        o5 = dbk_put_byte64(o5, k, s.p5);
    }
    *r[1] = o2;
    *r[2] = o3;
    *r[3] = o4;
    *r[4] = o5;
}

// The first block column of this work item's group, and whether the group's
// last work item lies left of column endX and above row endY.
DBK_HELPER size_t dbk_group_x0(int startX) { return (size_t)startX + get_group_id(0) * get_local_size(0); }
DBK_HELPER bool dbk_group_inside(DbkBlock b, int endX, int endY) {
    return b.bx - (int)get_local_id(0) + (int)get_local_size(0) - 1 < endX &&
           b.by - (int)get_local_id(1) + (int)get_local_size(1) - 1 < endY;
}

// A barrier in a group's inside branch only makes PoCL run it as a work-item loop of its own.
DBK_KERNEL void VerticalRemoval(__global uint* restrict pInOut, __global uint* restrict pChromaInOut,
                                __global const int* restrict pFlag, __global const float* restrict pWeights,
                                int width, int height, int strideY, int strideUV, int startX, int startY,
                                int tweakParam) {
    const DbkBlock block = dbk_block(startX, startY, width, height);
    const int bx = block.bx, by = block.by, mapWidth = block.mapWidth, mapHeight = block.mapHeight;
    const size_t x0 = dbk_group_x0(startX), lx = get_local_id(0);
    if (!tweakParam && dbk_group_inside(block, mapWidth - 1, mapHeight)) {
        dbk_vertical_luma(pInOut, strideY, pFlag, pWeights, x0, lx, by, mapWidth);
        barrier(CLK_GLOBAL_MEM_FENCE);
    } else if (bx < mapWidth - 1 && by < mapHeight) {
        // Here only boundaries above 0 are written: the block map drawing writes some of their bytes too.
        const int index = by * mapWidth + bx;
        if (dbk_luma_strength(pFlag[index], pWeights[index]) > 0.0f)
            dbk_vertical_luma(pInOut, strideY, pFlag, pWeights, (size_t)bx, 0, by, mapWidth);
        if (tweakParam && pWeights[index] > 0.1f) dbk_draw_block(pInOut, strideY, bx, by);
    }
    if (bx < mapWidth / 2 - 1 && by < mapHeight / 2) {
        const int word = 4 * bx + 3;
        const float wu = dbk_chroma_weight_v(pChromaInOut, strideUV, word, 8 * by, 0);
        const float wv = dbk_chroma_weight_v(pChromaInOut, strideUV, word, 8 * by, 1);
        if (wu > 0.0f || wv > 0.0f) {
            for (int r = 0; r < 8; ++r) {
                __global uint* words = pChromaInOut + (8 * by + r) * strideUV + word;
                uint a = words[0];
                uint b = words[1];
                for (int k = 0; k < 2; ++k) {
                    const float w = k == 0 ? wu : wv;
                    const float c1 = dbk_byte_of(a, k), c2 = dbk_byte_of(a, k + 2);
                    const float c3 = dbk_byte_of(b, k), c4 = dbk_byte_of(b, k + 2);
                    a = dbk_put_byte(a, k + 2, dbk_smooth_chroma(c1, c2, c3, w));
                    b = dbk_put_byte(b, k, dbk_smooth_chroma(c4, c3, c2, w));
                }
                words[0] = a;
                words[1] = b;
            }
        }
    }
}

// The chroma weight of one component of a horizontal boundary, from rows
// y0 .. y0 + 3 (UV rows 8by + 6 .. 8by + 9) of words word .. word + 3.
DBK_HELPER float dbk_chroma_weight_h(__global const uint* p, int stride, int word, int y0, int k) {
    DbkChromaMeasure m = dbk_chroma_start();
    for (int j = 0; j < 4; ++j) {
        const uint r1 = p[y0 * stride + word + j];
        const uint r2 = p[(y0 + 1) * stride + word + j];
        const uint r3 = p[(y0 + 2) * stride + word + j];
        const uint r4 = p[(y0 + 3) * stride + word + j];
        for (int h = k; h < 4; h += 2)
            dbk_chroma_line(&m, dbk_byte_of(r1, h), dbk_byte_of(r2, h), dbk_byte_of(r3, h), dbk_byte_of(r4, h));
    }
    return dbk_chroma_weight(m);
}

DBK_KERNEL void HorisontalRemoval(__global uint* restrict pInOut, __global uint* restrict pChromaInOut,
                                  __global const int* restrict pFlag, __global const float* restrict pWeights,
                                  int width, int height, int strideY, int strideUV, int startX, int startY,
                                  int tweakParam) {
    const DbkBlock block = dbk_block(startX, startY, width, height);
    const int bx = block.bx, by = block.by, mapWidth = block.mapWidth, mapHeight = block.mapHeight;
    const size_t x0 = dbk_group_x0(startX), lx = get_local_id(0);
    if (!tweakParam && dbk_group_inside(block, mapWidth, mapHeight - 1)) {
        dbk_horizontal_luma(pInOut, strideY, pFlag, pWeights, x0, lx, by, mapWidth);
        barrier(CLK_GLOBAL_MEM_FENCE);
    } else if (bx < mapWidth && by < mapHeight - 1) {
        // Here only boundaries above 0 are written: the block map drawing writes some of their bytes too.
        const int index = by * mapWidth + bx;
        if (dbk_luma_strength(pFlag[index], pWeights[index]) > 0.0f)
            dbk_horizontal_luma(pInOut, strideY, pFlag, pWeights, (size_t)bx, 0, by, mapWidth);
        if (tweakParam && pWeights[index] > 0.1f) dbk_draw_block(pInOut, strideY, bx, by);
    }
    if (by < mapHeight / 2 - 1 && bx < mapWidth / 2) {
        const int word = 4 * bx;
        const int y0 = 8 * by + 6;
        const float wu = dbk_chroma_weight_h(pChromaInOut, strideUV, word, y0, 0);
        const float wv = dbk_chroma_weight_h(pChromaInOut, strideUV, word, y0, 1);
        if (wu > 0.0f || wv > 0.0f) {
            for (int j = 0; j < 4; ++j) {
                __global uint* column = pChromaInOut + y0 * strideUV + word + j;
                const uint r1 = column[0], r2 = column[strideUV], r3 = column[2 * strideUV], r4 = column[3 * strideUV];
                uint o2 = r2, o3 = r3;
                for (int h = 0; h < 4; ++h) {
                    const float w = (h & 1) ? wv : wu;
                    const float c1 = dbk_byte_of(r1, h), c2 = dbk_byte_of(r2, h);
                    const float c3 = dbk_byte_of(r3, h), c4 = dbk_byte_of(r4, h);
                    o2 = dbk_put_byte(o2, h, dbk_smooth_chroma(c1, c2, c3, w));
                    o3 = dbk_put_byte(o3, h, dbk_smooth_chroma(c4, c3, c2, w));
                }
                column[strideUV] = o2;
                column[2 * strideUV] = o3;
            }
        }
    }
}
