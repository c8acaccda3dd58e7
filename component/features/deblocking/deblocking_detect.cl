// Deblocking: detection of the 8 x 8 block boundaries of the block map
// (width / 8 x height / 8 from the Y plane), a program of its own so that a
// cold build compiles it beside the other kernels.

// The boundaries right of and below block (bx, by): weights and modes.
DBK_HELPER void dbk_detect_block(__global const uint* restrict pYIn, __global int* restrict pVFlag,
                                 __global int* restrict pHFlag, __global float* restrict pWeightsV,
                                 __global float* restrict pWeightsH, int width, int height, int stride, int bx,
                                 int by, int mapWidth, int mapHeight, float threshold) {
    const int index = by * mapWidth + bx;
    if (bx < mapWidth - 1) {
        const int x0 = 8 * bx + 5;
        const int y0 = 8 * by - 1;
        const DbkBoundary b = dbk_detect(
            dbk_row_line(pYIn, stride, x0, max(y0, 0)), dbk_row_line(pYIn, stride, x0, y0 + 1),
            dbk_row_line(pYIn, stride, x0, y0 + 2), dbk_row_line(pYIn, stride, x0, y0 + 3),
            dbk_row_line(pYIn, stride, x0, y0 + 4), dbk_row_line(pYIn, stride, x0, y0 + 5),
            dbk_row_line(pYIn, stride, x0, y0 + 6), dbk_row_line(pYIn, stride, x0, y0 + 7),
            dbk_row_line(pYIn, stride, x0, y0 + 8), dbk_row_line(pYIn, stride, x0, min(y0 + 9, height - 1)),
            threshold);
        pWeightsV[index] = b.weight;
        pVFlag[index] = b.mode;
    }
    if (by < mapHeight - 1) {
        const int x0 = 8 * bx - 1;
        const int y0 = 8 * by + 5;
        const DbkBoundary b = dbk_detect(
            dbk_column_line(pYIn, stride, max(x0, 0), y0), dbk_column_line(pYIn, stride, x0 + 1, y0),
            dbk_column_line(pYIn, stride, x0 + 2, y0), dbk_column_line(pYIn, stride, x0 + 3, y0),
            dbk_column_line(pYIn, stride, x0 + 4, y0), dbk_column_line(pYIn, stride, x0 + 5, y0),
            dbk_column_line(pYIn, stride, x0 + 6, y0), dbk_column_line(pYIn, stride, x0 + 7, y0),
            dbk_column_line(pYIn, stride, x0 + 8, y0), dbk_column_line(pYIn, stride, min(x0 + 9, width - 1), y0),
            threshold);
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
#pragma clang loop vectorize_width(4) interleave_count(1)
    for (int bx = span.bx0; bx < end; ++bx)
        dbk_detect_block(pYIn, pVFlag, pHFlag, pWeightsV, pWeightsH, width, height, stride, bx, span.by,
                         span.mapWidth, span.mapHeight, threshold);
}
