// Removal passes of the mosquito-noise filter: one work item per word of four
// pixels, each group of 64 yielding the 62 words in its middle. The input is
// read through its rows (columns clamped to its width, rows to height); the
// output is written as a buffer of outputPitchWords words a row, only bytes
// inside the width.

__attribute__((always_inline)) int MnrInputAt(__global const uchar* input, int x, int y, int lastColumn,
                                              int height) {
    return qor_row(input, clamp(y, 0, height - 1))[clamp(x, 0, lastColumn)];
}

__attribute__((always_inline)) float MnrRangeWeight(__local const float* lut, float difference, float s) {
    return lut[mnr_lut_index(fabs(difference) * s)];
}

__attribute__((always_inline)) void MnrStoreWord(__global uchar* row, int word, int width, int b0, int b1, int b2,
                                                 int b3) {
    if (4 * word + 3 < width) {
        ((__global uint*)row)[word] = (uint)b0 | (uint)b1 << 8 | (uint)b2 << 16 | (uint)b3 << 24;
        return;
    }
    row[4 * word] = (uchar)b0;
    if (4 * word + 1 < width) row[4 * word + 1] = (uchar)b1;
    if (4 * word + 2 < width) row[4 * word + 2] = (uchar)b2;
}

__attribute__((always_inline)) void MnrLoadLut(__local float* lut, __global const float* lutGlobal) {
    const int lid = (int)(get_local_id(1) * 64 + get_local_id(0));
    if (lid < 64) lut[lid] = lutGlobal[lid];
    barrier(CLK_LOCAL_MEM_FENCE);
}

// The bilateral pass's tile: input columns x0 - 2 .. x0 + 257 of rows y0 - 2 .. y0 + 5 (clamped).
#define MNR_REMOVE_TILE_COLUMNS 260

// The bilateral value of the pixel whose 5 x 5 window has its centre at
// centre (in the tile), with gain entry v.
__attribute__((always_inline)) int MnrBilateralPixel(__local const uchar* centre, int v,
                                                     __global const float* restrict lut, float gain, int lutOffset,
                                                     int drawGain) {
    const int cls = v / 64;
    const int gv = v % 64;
    const float s = (63.0f / gain) / ((float)gv + 0.01f);
    const int p0 = centre[0];
    float s1 = 0.0f;
    float w1sum = 0.0f;
    float s2 = 0.0f;
    float w2sum = 0.0f;
#pragma unroll
    for (int dy = -2; dy <= 2; ++dy)
#pragma unroll
        for (int dx = -2; dx <= 2; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const int p = centre[dy * MNR_REMOVE_TILE_COLUMNS + dx];
            const float w = lut[mnr_lut_index(fabs((float)(p0 - p)) * s)];
            if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
                s1 += w * (float)p;
                w1sum += w;
            } else {
                s2 += w * (float)p;
                w2sum += w;
            }
        }
    __global const float* weights = lut + lutOffset + 3 * cls;
    const int out = mnr_bilateral_value((float)p0, s1, w1sum, s2, w2sum, weights[0], weights[1], weights[2]);
    return drawGain && cls > 0 ? mnr_draw_gain(out, gv) : out;
}

// A group of 64 x 4 stages the input's rows y0 - 2 .. y0 + 5 and the gain
// map's rows y0 .. y0 + 3 over its 64 words; each item then filters the
// pixels lx, lx + 64, lx + 128 and lx + 192 of its row into local memory
// (neighbouring items on neighbouring pixels), and the 62 middle items store
// their words.
__kernel __attribute__((reqd_work_group_size(64, 4, 1)))
void MNBilateralRemove(__global const uchar* input, __global const uchar* gainMap, int mapOffset,
                       __global const float* restrict lut, __global uchar* output, int outputOffsetWords,
                       int widthWords, int height, int inputPitchWords, int gainStrideWords, int outputPitchWords,
                       float gain, int lutOffset, int drawGain, int offsetXWords, int offsetY) {
    __local uchar tile[8 * MNR_REMOVE_TILE_COLUMNS];
    __local uchar gains[4 * 256];
    __local uchar filtered[4 * 256];
    const int lx = (int)get_local_id(0);
    const int ly = (int)get_local_id(1);
    const int lid = ly * 64 + lx;
    const int width = qor_plane_row_bytes(input);
    const int x0 = 4 * ((int)get_group_id(0) * 62 - 1);
    const int y0 = (int)get_group_id(1) * 4;
    for (int r = 0; r < 8; ++r) {
        __global const uchar* row = qor_row(input, clamp(y0 - 2 + r, 0, height - 1));
        tile[r * MNR_REMOVE_TILE_COLUMNS + lid] = row[clamp(x0 - 2 + lid, 0, width - 1)];
        if (lid < MNR_REMOVE_TILE_COLUMNS - 256)
            tile[r * MNR_REMOVE_TILE_COLUMNS + 256 + lid] = row[clamp(x0 + 254 + lid, 0, width - 1)];
    }
    for (int r = 0; r < 4; ++r) {
        __global const uchar* row =
            gainMap + mapOffset + (size_t)min(y0 + r, height - 1) * (size_t)(4 * gainStrideWords);
        gains[r * 256 + lid] = row[clamp(x0 + lid, 0, width - 1)];
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    __local const uchar* centre = tile + (ly + 2) * MNR_REMOVE_TILE_COLUMNS + 2 + lx;
    for (int k = 0; k < 4; ++k)
        filtered[ly * 256 + lx + 64 * k] =
            (uchar)MnrBilateralPixel(centre + 64 * k, gains[ly * 256 + lx + 64 * k], lut, gain, lutOffset, drawGain);
    barrier(CLK_LOCAL_MEM_FENCE);
    const int word = (int)get_group_id(0) * 62 + lx - 1;
    const int y = y0 + ly;
    if (lx < 1 || lx >= 63 || word >= widthWords || y >= height) return;
    __local const uchar* bytes = filtered + ly * 256 + 4 * lx;
    MnrStoreWord(output + (size_t)y * (size_t)(4 * outputPitchWords), word, width, bytes[0], bytes[1], bytes[2],
                 bytes[3]);
}

// The vertical five-tap mean of column x (clamped) in row y, with the weights of pixel (x, y).
__attribute__((always_inline)) float MnrVerticalValue(__global const uchar* input, __global const uchar* gainRow,
                                                      __local const float* lut, int x, int y, int last, int height,
                                                      float gain, int lutOffset) {
    const int v = gainRow[x];
    const float s = 63.0f / ((float)(v % 64) * gain + 0.01f);
    __local const float* weights = lut + lutOffset + 3 * (v / 64);
    const float c = (float)MnrInputAt(input, x, y, last, height);
    const float m2 = (float)MnrInputAt(input, x, y - 2, last, height);
    const float m1 = (float)MnrInputAt(input, x, y - 1, last, height);
    const float p1 = (float)MnrInputAt(input, x, y + 1, last, height);
    const float p2 = (float)MnrInputAt(input, x, y + 2, last, height);
    return mnr_separable_value(c, m2, m1, p1, p2, MnrRangeWeight(lut, c - m2, s), MnrRangeWeight(lut, c - m1, s),
                               MnrRangeWeight(lut, c - p1, s), MnrRangeWeight(lut, c - p2, s), weights[1],
                               weights[2]);
}

// The horizontal five-tap mean around the vertical values at row (already clamped), as a byte.
__attribute__((always_inline)) int MnrHorizontalValue(__local const float* row, __global const uchar* gainRow,
                                                      __local const float* lut, int x, float gain, int lutOffset) {
    const int v = gainRow[x];
    const float s = 63.0f / ((float)(v % 64) * gain + 0.01f);
    __local const float* weights = lut + lutOffset + 3 * (v / 64);
    const float c = row[0];
    return mnr_round_byte(mnr_separable_value(c, row[-2], row[-1], row[1], row[2], MnrRangeWeight(lut, c - row[-2], s),
                                              MnrRangeWeight(lut, c - row[-1], s), MnrRangeWeight(lut, c - row[1], s),
                                              MnrRangeWeight(lut, c - row[2], s), weights[1], weights[2]));
}

// The separable pass: every item first filters its four columns vertically
// (the halo words too) into local memory, then the 62 middle words filter
// those values horizontally.
__kernel __attribute__((reqd_work_group_size(64, 4, 1)))
void MNSeparateRemove(__global const uchar* input, __global const uchar* gainMap, int mapOffset,
                      __global const float* lutGlobal, __global uchar* output, int outputOffsetWords,
                      int widthWords, int height, int inputPitchWords, int gainStrideWords, int outputPitchWords,
                      float gain, int lutOffset, int drawGain, int offsetXWords, int offsetY) {
    __local float lut[64];
    __local float vertical[4 * 256];
    MnrLoadLut(lut, lutGlobal);
    const int lx = (int)get_local_id(0);
    const int ly = (int)get_local_id(1);
    const int word = (int)get_group_id(0) * 62 + lx - 1;
    const int y = min((int)get_global_id(1), height - 1);
    const int width = qor_plane_row_bytes(input);
    const int last = width - 1;
    __global const uchar* gainRow = gainMap + mapOffset + (size_t)y * (size_t)(4 * gainStrideWords);
    __local float* row = vertical + ly * 256 + 4 * lx;
    const int x = 4 * word;
    row[0] = MnrVerticalValue(input, gainRow, lut, clamp(x, 0, last), y, last, height, gain, lutOffset);
    row[1] = MnrVerticalValue(input, gainRow, lut, clamp(x + 1, 0, last), y, last, height, gain, lutOffset);
    row[2] = MnrVerticalValue(input, gainRow, lut, clamp(x + 2, 0, last), y, last, height, gain, lutOffset);
    row[3] = MnrVerticalValue(input, gainRow, lut, clamp(x + 3, 0, last), y, last, height, gain, lutOffset);
    barrier(CLK_LOCAL_MEM_FENCE);
    if (lx < 1 || lx >= 63 || word >= widthWords || (int)get_global_id(1) >= height) return;
    const int b0 = MnrHorizontalValue(row, gainRow, lut, x, gain, lutOffset);
    const int b1 = MnrHorizontalValue(row + 1, gainRow, lut, min(x + 1, last), gain, lutOffset);
    const int b2 = MnrHorizontalValue(row + 2, gainRow, lut, min(x + 2, last), gain, lutOffset);
    const int b3 = MnrHorizontalValue(row + 3, gainRow, lut, min(x + 3, last), gain, lutOffset);
    MnrStoreWord(output + (size_t)y * (size_t)(4 * outputPitchWords), word, width, b0, b1, b2, b3);
}
