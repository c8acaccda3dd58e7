// Deblocking: detection of the 8 x 8 block boundaries of the block map
// (width / 8 x height / 8 from the Y plane), a program of its own so that a
// cold build compiles it beside the other kernels.

// Pixels 8bx + 5 .. 8bx + 10 of row y: bytes 1 .. 6 of the eight from 8bx + 4.
DBK_HELPER DbkLine dbk_row_line(__global const uint* p, int stride, int bx, int y) {
    const ulong v = dbk_load_pair(p, stride, 2 * bx + 1, y);
    return dbk_line(dbk_byte_of64(v, 1), dbk_byte_of64(v, 2), dbk_byte_of64(v, 3), dbk_byte_of64(v, 4),
                    dbk_byte_of64(v, 5), dbk_byte_of64(v, 6));
}

// Byte k of six rows' words: a column line.
DBK_HELPER DbkLine dbk_column_line(ulong r0, ulong r1, ulong r2, ulong r3, ulong r4, ulong r5, int k) {
    return dbk_line(dbk_byte_of64(r0, k), dbk_byte_of64(r1, k), dbk_byte_of64(r2, k), dbk_byte_of64(r3, k),
                    dbk_byte_of64(r4, k), dbk_byte_of64(r5, k));
}

// The boundaries right of and below block (bx, by): weights and modes. The
// horizontal one's columns 8bx - 1 .. 8bx + 8 (the first and last limited to
// the plane) are bytes of the rows' words a (8bx - 4 .. 8bx + 3) and b
// (8bx + 4 .. 8bx + 11); rows beside the plane's hold the bytes past a row's ends.
DBK_HELPER void dbk_detect_block(__global const uint* restrict pYIn, __global int* restrict pVFlag,
                                 __global int* restrict pHFlag, __global float* restrict pWeightsV,
                                 __global float* restrict pWeightsH, int width, int height, int stride, int bx,
                                 int by, int mapWidth, int mapHeight, float threshold) {
    const int index = by * mapWidth + bx;
    if (bx < mapWidth - 1) {
        const int y0 = 8 * by - 1;
        const DbkBoundary b = dbk_detect(
            dbk_row_line(pYIn, stride, bx, max(y0, 0)), dbk_row_line(pYIn, stride, bx, y0 + 1),
            dbk_row_line(pYIn, stride, bx, y0 + 2), dbk_row_line(pYIn, stride, bx, y0 + 3),
            dbk_row_line(pYIn, stride, bx, y0 + 4), dbk_row_line(pYIn, stride, bx, y0 + 5),
            dbk_row_line(pYIn, stride, bx, y0 + 6), dbk_row_line(pYIn, stride, bx, y0 + 7),
            dbk_row_line(pYIn, stride, bx, y0 + 8), dbk_row_line(pYIn, stride, bx, min(y0 + 9, height - 1)),
            threshold);
        pWeightsV[index] = b.weight;
        pVFlag[index] = b.mode;
    }
    if (by < mapHeight - 1) {
        const int y0 = 8 * by + 5;
        const ulong a0 = dbk_load_pair(pYIn, stride, 2 * bx - 1, y0), b0 = dbk_load_pair(pYIn, stride, 2 * bx + 1, y0);
        const ulong a1 = dbk_load_pair(pYIn, stride, 2 * bx - 1, y0 + 1),
                    b1 = dbk_load_pair(pYIn, stride, 2 * bx + 1, y0 + 1);
        const ulong a2 = dbk_load_pair(pYIn, stride, 2 * bx - 1, y0 + 2),
                    b2 = dbk_load_pair(pYIn, stride, 2 * bx + 1, y0 + 2);
        const ulong a3 = dbk_load_pair(pYIn, stride, 2 * bx - 1, y0 + 3),
                    b3 = dbk_load_pair(pYIn, stride, 2 * bx + 1, y0 + 3);
        const ulong a4 = dbk_load_pair(pYIn, stride, 2 * bx - 1, y0 + 4),
                    b4 = dbk_load_pair(pYIn, stride, 2 * bx + 1, y0 + 4);
        const ulong a5 = dbk_load_pair(pYIn, stride, 2 * bx - 1, y0 + 5),
                    b5 = dbk_load_pair(pYIn, stride, 2 * bx + 1, y0 + 5);
        const DbkBoundary b = dbk_detect(
            dbk_column_line(a0, a1, a2, a3, a4, a5, bx > 0 ? 3 : 4), dbk_column_line(a0, a1, a2, a3, a4, a5, 4),
            dbk_column_line(a0, a1, a2, a3, a4, a5, 5), dbk_column_line(a0, a1, a2, a3, a4, a5, 6),
            dbk_column_line(a0, a1, a2, a3, a4, a5, 7), dbk_column_line(b0, b1, b2, b3, b4, b5, 0),
            dbk_column_line(b0, b1, b2, b3, b4, b5, 1), dbk_column_line(b0, b1, b2, b3, b4, b5, 2),
            dbk_column_line(b0, b1, b2, b3, b4, b5, 3),
            dbk_column_line(b0, b1, b2, b3, b4, b5, 8 * bx + 8 < width ? 4 : 3), threshold);
        pWeightsH[index] = b.weight;
        pHFlag[index] = b.mode;
    }
}

DBK_KERNEL void DetectBlocks(__global const uint* restrict pYIn, __global int* restrict pVFlag,
                             __global int* restrict pHFlag, __global float* restrict pWeightsV,
                             __global float* restrict pWeightsH, int width, int height, int stride, int startX,
                             int startY, int edgeThresholdSlider) {
    const DbkSpan span = dbk_span(startX, startY, width, height);
    if (span.bx0 >= span.mapWidth || span.by >= span.mapHeight) return;
    const int end = dbk_span_end(span, span.mapWidth);
    const float threshold = dbk_threshold(edgeThresholdSlider);
#pragma clang loop vectorize_width(8) interleave_count(1)
    for (int bx = span.bx0; bx < end; ++bx)
        dbk_detect_block(pYIn, pVFlag, pHFlag, pWeightsV, pWeightsH, width, height, stride, bx, span.by,
                         span.mapWidth, span.mapHeight, threshold);
}
