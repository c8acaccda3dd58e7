// Gain computation of the mosquito-noise filter: one work item per word of
// four pixels. A group of 64 x 4 stages the edge map's rows y0 - 7 .. y0 + 10
// over its 64 words (columns clamped to the map), takes the 15- and 9-row
// maxima of every staged column, and yields the 60 words in the middle. The
// four rows of a column (and the four pixels of a word) share the middle of
// their windows, which is taken once.

#define MNR_TILE_COLUMNS 256
#define MNR_TILE_ROWS 18

__attribute__((always_inline)) int MnrAt(__local const uchar* column, int r) {
    return column[r * MNR_TILE_COLUMNS];
}

// The largest of column[first .. last] (a row of the maxima or a column of the tile, step apart).
__attribute__((always_inline)) int MnrLargest(__local const uchar* p, int first, int last, int step) {
    int largest = p[first * step];
#pragma unroll
    for (int i = first + 1; i <= last; ++i) largest = max(largest, (int)p[i * step]);
    return largest;
}

__attribute__((always_inline)) int Max3(int a, int b, int c) { return max(a, max(b, c)); }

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
    const int lid = ly * 64 + lx;
    const int width = 4 * widthWords;
    const int x0 = 4 * ((int)get_group_id(0) * 60 - 2);
    const int y0 = (int)get_group_id(1) * 4;
    const int edgeStride = 4 * edgeStrideWords;
    for (int i = lid; i < MNR_TILE_ROWS * MNR_TILE_COLUMNS; i += 256) {
        const int y = clamp(y0 - 7 + i / MNR_TILE_COLUMNS, 0, height - 1);
        const int x = clamp(x0 + i % MNR_TILE_COLUMNS, 0, width - 1);
        tile[i] = edgeMap[(size_t)y * (size_t)edgeStride + (size_t)x];
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    {
        // Tile column lid: output row r takes tile rows r .. r + 14 and r + 3 .. r + 11.
        __local const uchar* column = tile + lid;
        const int mid15 = MnrLargest(column, 3, 14, MNR_TILE_COLUMNS);
        const int mid9 = MnrLargest(column, 6, 11, MNR_TILE_COLUMNS);
        const int t0 = MnrAt(column, 0), t1 = MnrAt(column, 1), t2 = MnrAt(column, 2);
        const int t3 = MnrAt(column, 3), t4 = MnrAt(column, 4), t5 = MnrAt(column, 5);
        const int t12 = MnrAt(column, 12), t13 = MnrAt(column, 13), t14 = MnrAt(column, 14);
        const int t15 = MnrAt(column, 15), t16 = MnrAt(column, 16), t17 = MnrAt(column, 17);
        rows15[lid] = (uchar)max(mid15, Max3(t0, t1, t2));
        rows15[MNR_TILE_COLUMNS + lid] = (uchar)max(mid15, Max3(t1, t2, t15));
        rows15[2 * MNR_TILE_COLUMNS + lid] = (uchar)max(mid15, Max3(t2, t15, t16));
        rows15[3 * MNR_TILE_COLUMNS + lid] = (uchar)max(mid15, Max3(t15, t16, t17));
        rows9[lid] = (uchar)max(mid9, Max3(t3, t4, t5));
        rows9[MNR_TILE_COLUMNS + lid] = (uchar)max(mid9, Max3(t4, t5, t12));
        rows9[2 * MNR_TILE_COLUMNS + lid] = (uchar)max(mid9, Max3(t5, t12, t13));
        rows9[3 * MNR_TILE_COLUMNS + lid] = (uchar)max(mid9, Max3(t12, t13, t14));
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const int word = (int)get_group_id(0) * 60 + lx - 2;
    const int y = y0 + ly;
    if (lx < 2 || lx >= 62 || word >= widthWords || y >= height) return;
    // Pixel k of the word takes columns c + k - 7 .. c + k + 7 and c + k - 4 .. c + k + 4.
    const int c = 4 * lx;
    __local const uchar* r15 = rows15 + ly * MNR_TILE_COLUMNS + c;
    __local const uchar* r9 = rows9 + ly * MNR_TILE_COLUMNS + c;
    const int mid15 = MnrLargest(r15, -4, 7, 1);
    const int mid9 = MnrLargest(r9, -1, 4, 1);
    const int a0 = max(mid15, Max3(r15[-7], r15[-6], r15[-5]));
    const int a1 = max(mid15, Max3(r15[-6], r15[-5], r15[8]));
    const int a2 = max(mid15, Max3(r15[-5], r15[8], r15[9]));
    const int a3 = max(mid15, Max3(r15[8], r15[9], r15[10]));
    const int b0 = max(mid9, Max3(r9[-4], r9[-3], r9[-2]));
    const int b1 = max(mid9, Max3(r9[-3], r9[-2], r9[5]));
    const int b2 = max(mid9, Max3(r9[-2], r9[5], r9[6]));
    const int b3 = max(mid9, Max3(r9[5], r9[6], r9[7]));
    __local const uchar* e = tile + (ly + 7) * MNR_TILE_COLUMNS + c;
    const float adaptiveStrength = info[MNR_INFO_ADAPTIVE];
    const float heightFactor = mnr_height_factor(height);
    __global const uchar* mosqRow = mosqMap + (size_t)min(y / 2, height / 2 - 1) * (size_t)(4 * mosqStrideWords);
    // The four pixels share their block, their border row and, in pairs, their cell.
    const float block = blockMap[(size_t)(y / 8) * (size_t)blockStride + (size_t)(word / 2)];
    const int q01 = mosqRow[min(2 * word, lastMosquitoColumn)];
    const int q23 = mosqRow[min(2 * word + 1, lastMosquitoColumn)];
    const int rowBorder = (y % 8 == 0) || (y % 8 == 7);
    const int first = word % 2 == 0;  // the word starts its block, else ends it
    __global uchar* gains = gainMap + (size_t)y * (size_t)(4 * gainStrideWords) + 4 * word;
    gains[0] = (uchar)mnr_gain_entry(e[0], a0, b0, block, q01, rowBorder || first, heightFactor, adaptiveStrength,
                                     highDetailThres);
    gains[1] = (uchar)mnr_gain_entry(e[1], a1, b1, block, q01, rowBorder, heightFactor, adaptiveStrength,
                                     highDetailThres);
    gains[2] = (uchar)mnr_gain_entry(e[2], a2, b2, block, q23, rowBorder, heightFactor, adaptiveStrength,
                                     highDetailThres);
    gains[3] = (uchar)mnr_gain_entry(e[3], a3, b3, block, q23, rowBorder || !first, heightFactor, adaptiveStrength,
                                     highDetailThres);
}
