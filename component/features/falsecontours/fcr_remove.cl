// False-contour smoothing: one work item per luma block, or per U and V block
// of four pairs, a work-group per 16 x FCR_GROUP_ROWS blocks (luma: four
// 64 x 16 tiles, one above the other). Each group first computes the block
// means of its blocks and margin into local memory, then each item
// its block's first blend (luma: kept in local memory for the seam pass of
// its neighbours). Only samples inside the picture are written; dstLeft,
// dstRight compare with the block's column in words, dstTop, dstBottom with
// its first row.

// Blocks of margin around the group's blocks whose means the neighbourhoods
// read, and the number of means of the group's blocks with such a margin.
#define FCR_GROUP_ROWS 16
#define FCR_Y_MARGIN 4
#define FCR_UV_MARGIN 2
#define FCR_MEAN_COUNT(margin) ((16 + 2 * (margin)) * (FCR_GROUP_ROWS + 2 * (margin)))

FCR_SFN FcrPlane fcr_plane(__global const uchar* img, int width, int height, int step, int component) {
    FcrPlane p;
    p.rows = qor_row(img, 0);
    p.pitch = qor_pitch(img);
    p.width = width;
    p.height = height;
    p.step = step;
    p.component = component;
    return p;
}

// The means of the group's blocks and their margin, filled by all its items.
FCR_SFN FcrMeans fcr_group_means(FcrPlane p, __local uchar* at, int margin) {
    const int cols = 16 + 2 * margin, rows = FCR_GROUP_ROWS + 2 * margin;
    const int bx0 = (int)get_group_id(0) * 16 - margin, by0 = (int)get_group_id(1) * FCR_GROUP_ROWS - margin;
    fcr_fill_means(p, at, cols, rows, bx0, by0, (int)(get_local_id(1) * 16 + get_local_id(0)), 16 * FCR_GROUP_ROWS);
    FcrMeans m;
    m.at = at;
    m.cols = cols;
    m.bx0 = bx0;
    m.by0 = by0;
    return m;
}

__kernel __attribute__((reqd_work_group_size(16, FCR_GROUP_ROWS, 1)))
void FCRemoveYKernel(__global const uchar* pInputPlane, __global const float* pFCMap, int mapPitch,
                     __global const float* pDitheringMatrix, int width, int height, __global const int* pSliderValue,
                     __global uchar* pOutput, int dstPitch, int dstLeft, int dstRight, int dstTop, int dstBottom,
                     int dstOffset, int tweakParam) {
    __local uchar meanBytes[FCR_MEAN_COUNT(FCR_Y_MARGIN)];
    __local float firstBlend[FCR_TILE_WIDTH * 4 * FCR_GROUP_ROWS];
    const int bx = (int)get_global_id(0), by = (int)get_global_id(1);
    const FcrPlane p = fcr_plane(pInputPlane, width, height, 1, 0);
    const int s = *pSliderValue;
    const FcrMeans means = fcr_group_means(p, meanBytes, FCR_Y_MARGIN);
    FcrTile tile;
    tile.at = firstBlend;
    tile.x0 = (int)get_group_id(0) * FCR_TILE_WIDTH;
    tile.y0 = (int)get_group_id(1) * 4 * FCR_GROUP_ROWS;
    barrier(CLK_LOCAL_MEM_FENCE);
    const int inside = bx < fcr_blocks_across(p) && by < fcr_blocks_down(p);
    float a2 = 0.0f;
    if (inside) {
        const FcrBlock b = fcr_first_blend(p, means, pFCMap, mapPitch, bx, pDitheringMatrix, bx, by, s, 1);
        fcr_keep_first_blend(tile, &b, bx, by);
        a2 = b.a2;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (!inside || bx < dstLeft || bx >= dstRight || 4 * by < dstTop || 4 * by >= dstBottom) return;
    int out[16];
    fcr_luma_block(p, means, tile, a2, bx, by, out);
    fcr_write_block(pOutput + 4 * (size_t)dstOffset, dstPitch, p, bx, by, out);
}

__kernel __attribute__((reqd_work_group_size(16, FCR_GROUP_ROWS, 1)))
void FCRemoveUVKernel(__global const uchar* pInputPlane, __global const float* pFCMap, int mapPitch,
                      __global const float* pDitheringMatrix, int width, int height, int sliderValue,
                      __global uchar* pOutput, int dstPitch, int dstLeft, int dstRight, int dstTop, int dstBottom,
                      int dstOffset, int tweakParam) {
    __local uchar meanBytes[2][FCR_MEAN_COUNT(FCR_UV_MARGIN)];
    const int bx = (int)get_global_id(0), by = (int)get_global_id(1);
    const int pairs = width / 2;
    const FcrPlane u = fcr_plane(pInputPlane, pairs, height, 2, 0), v = fcr_plane(pInputPlane, pairs, height, 2, 1);
    const FcrMeans uMeans = fcr_group_means(u, meanBytes[0], FCR_UV_MARGIN);
    const FcrMeans vMeans = fcr_group_means(v, meanBytes[1], FCR_UV_MARGIN);
    barrier(CLK_LOCAL_MEM_FENCE);
    if (4 * bx >= pairs || 4 * by >= height) return;
    if (2 * bx < dstLeft || 2 * bx >= dstRight || 4 * by < dstTop || 4 * by >= dstBottom) return;
    __global uchar* dst = pOutput + 4 * (size_t)dstOffset;
    for (int component = 0; component < 2; ++component) {
        int out[16];
        fcr_chroma_block(component ? v : u, component ? vMeans : uMeans, pFCMap, mapPitch, pDitheringMatrix, bx, by,
                         sliderValue, tweakParam, out);
        fcr_write_block(dst, dstPitch, component ? v : u, bx, by, out);
    }
}
