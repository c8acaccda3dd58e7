// Gain computation of the mosquito-noise filter: one work item per word of
// four pixels. A group of 64 x 4 stages the edge map's rows y0 - 7 .. y0 + 10
// over its 64 words (columns clamped to the map), takes the 15- and 9-row
// maxima of every staged column, and yields the 60 words in the middle.

#define MNR_TILE_COLUMNS 256
#define MNR_TILE_ROWS 18

__kernel __attribute__((reqd_work_group_size(64, 4, 1)))
void MNMaximum(__global const uchar* edgeMap, __global const uchar* mosqMap, __global uchar* gainMap, int widthWords,
               int height, int edgeStrideWords, int mosqStrideWords, int gainStrideWords, int highDetailThres,
               __global const float* blockMap, int blockStride, __global const float* info, int field,
               int lastMosquitoColumn) {
    __local uchar tile[MNR_TILE_ROWS * MNR_TILE_COLUMNS];
    __local uchar rows15[4 * MNR_TILE_COLUMNS];
    __local uchar rows9[4 * MNR_TILE_COLUMNS];
    const int lx = (int)get_local_id(0);
    const int ly = (int)get_local_id(1);
    const int width = 4 * widthWords;
    const int x0 = 4 * ((int)get_group_id(0) * 60 - 2);
    const int y0 = (int)get_group_id(1) * 4;
    const int edgeStride = 4 * edgeStrideWords;
    for (int i = ly * 64 + lx; i < MNR_TILE_ROWS * MNR_TILE_COLUMNS; i += 256) {
        const int y = clamp(y0 - 7 + i / MNR_TILE_COLUMNS, 0, height - 1);
        const int x = clamp(x0 + i % MNR_TILE_COLUMNS, 0, width - 1);
        tile[i] = edgeMap[(size_t)y * (size_t)edgeStride + (size_t)x];
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int k = 0; k < 4; ++k) {
        const int c = 4 * lx + k;
        int m15 = 0;
        int m9 = 0;
        for (int r = 0; r < 15; ++r) {
            const int v = tile[(ly + r) * MNR_TILE_COLUMNS + c];
            m15 = max(m15, v);
            if (r >= 3 && r < 12) m9 = max(m9, v);
        }
        rows15[ly * MNR_TILE_COLUMNS + c] = (uchar)m15;
        rows9[ly * MNR_TILE_COLUMNS + c] = (uchar)m9;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const int word = (int)get_group_id(0) * 60 + lx - 2;
    const int y = y0 + ly;
    if (lx < 2 || lx >= 62 || word >= widthWords || y >= height) return;
    const float adaptiveStrength = info[MNR_INFO_ADAPTIVE];
    const float heightFactor = mnr_height_factor(height);
    __global const uchar* mosqRow = mosqMap + (size_t)min(y / 2, height / 2 - 1) * (size_t)(4 * mosqStrideWords);
    __global const float* blockRow = blockMap + (size_t)(y / 8) * (size_t)blockStride;
    __global uchar* gainRow = gainMap + (size_t)y * (size_t)(4 * gainStrideWords);
    const int border = (y % 8 == 0) || (y % 8 == 7);
    for (int k = 0; k < 4; ++k) {
        const int c = 4 * lx + k;
        const int x = 4 * word + k;
        int a = 0;
        int b = 0;
        for (int d = -7; d <= 7; ++d) a = max(a, (int)rows15[ly * MNR_TILE_COLUMNS + c + d]);
        for (int d = -4; d <= 4; ++d) b = max(b, (int)rows9[ly * MNR_TILE_COLUMNS + c + d]);
        const int e = tile[(ly + 7) * MNR_TILE_COLUMNS + c];
        const int q = mosqRow[min(x / 2, lastMosquitoColumn)];
        const int onBorder = border || (x % 8 == 0) || (x % 8 == 7);
        gainRow[x] = (uchar)mnr_gain_entry(e, a, b, blockRow[x / 8], q, onBorder, heightFactor, adaptiveStrength,
                                          highDetailThres);
    }
}
