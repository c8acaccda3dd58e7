// Pixel and block classification of the mosquito-noise filter. Maps are byte
// buffers addressed in words (strides in words); one work item per word of
// four pixels (pixel classification) or per 8 x 8 block.

// E(x, y): range of the 4 x 4 window of rows y-2 .. y+1, columns x-2 .. x+1,
// clamped to the plane.
__attribute__((always_inline)) int MnrDetail(__global const uchar* src, int x, int y, int width, int height) {
    int lo = 255;
    int hi = 0;
    for (int dy = -2; dy <= 1; ++dy) {
        __global const uchar* row = qor_row(src, clamp(y + dy, 0, height - 1));
        for (int dx = -2; dx <= 1; ++dx) {
            const int v = row[clamp(x + dx, 0, width - 1)];
            lo = min(lo, v);
            hi = max(hi, v);
        }
    }
    return hi - lo;
}

// The flag of cell (cx, cy): its columns clamped to lastColumn, its rows to the plane.
__attribute__((always_inline)) int MnrCellFlag(__global const uchar* src, int cx, int cy, int lastColumn, int width,
                                               int height, int midDetailThres, int absFlatThres) {
    const int x0 = min(2 * cx, lastColumn);
    const int x1 = min(2 * cx + 1, lastColumn);
    const int y0 = 2 * cy;
    const int y1 = min(2 * cy + 1, height - 1);
    const int a = MnrDetail(src, x0, y0, width, height);
    const int b = MnrDetail(src, x1, y0, width, height);
    const int c = MnrDetail(src, x0, y1, width, height);
    const int d = MnrDetail(src, x1, y1, width, height);
    return mnr_cell_flag(max(max(a, b), max(c, d)), min(min(a, b), min(c, d)), midDetailThres, absFlatThres);
}

__kernel __attribute__((reqd_work_group_size(64, 4, 1)))
void MNPixelClassify(__global const uchar* src, int offsetX, int offsetY, __global uchar* edgeMap,
                     __global uchar* flagMap, int absFlatThres, int highDetailThres, int midDetailThres,
                     int widthWords, int padding, int height, int inputPitch, int edgeStrideWords,
                     int flagStrideWords) {
    const int lid = (int)get_local_id(0);
    const int word = (int)get_group_id(0) * 62 + lid;
    const int y = (int)get_global_id(1);
    if (lid >= 62 || word >= widthWords || y >= height) return;
    const int width = 4 * widthWords - padding;
    __global uchar* edges = edgeMap + (size_t)y * (size_t)(4 * edgeStrideWords);
    for (int k = 0; k < 4; ++k) edges[4 * word + k] = (uchar)MnrDetail(src, 4 * word + k, y, width, height);
    if ((y & 1) != 0) return;
    // Cells 2 word and 2 word + 1; the last word also fills the cells up to a whole flag word.
    const int lastColumn = 4 * widthWords - 1;
    const int cellsEnd = word == widthWords - 1 ? (2 * widthWords + 3) / 4 * 4 : 2 * word + 2;
    __global uchar* flags = flagMap + (size_t)(y / 2) * (size_t)(4 * flagStrideWords);
    for (int cx = 2 * word; cx < cellsEnd; ++cx)
        flags[cx] = (uchar)MnrCellFlag(src, cx, y / 2, lastColumn, width, height, midDetailThres, absFlatThres);
}

// One work item per block: the block map entry, and for a complete block its
// kind, counted per group in local memory and added to the record; the last
// group to finish turns the counts into the adaptive strength.
__kernel __attribute__((reqd_work_group_size(64, 4, 1)))
void MNBlockClassify(__global const uchar* edgeMap, __global float* blockMap, int widthWords, int height,
                     int edgeStrideWords, int blockStride, float flatThresh, float detailThresh,
                     int edgeCountThreshold, int textureCountThreshold, float mosquitoToTextureThreshold,
                     float mosquitoToTextureDev, float edgedBlocksCountThreshold, float edgedBlocksCountDev,
                     __global uint* info) {
    __local uint counts[4];
    const int lid = (int)(get_local_id(1) * 64 + get_local_id(0));
    if (lid < 4) counts[lid] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);
    const int width = 4 * widthWords;
    const int bx = (int)get_global_id(0);
    const int by = (int)get_global_id(1);
    const int blocksX = (width + 7) / 8;
    const int blocksY = (height + 7) / 8;
    if (bx < blocksX && by < blocksY) {
        const int complete = 8 * bx + 8 <= width && 8 * by + 8 <= height;
        int largest = 0;
        int strong = 0;
        int flat = 0;
        for (int y = 8 * by; y < min(8 * by + 8, height); ++y) {
            __global const uchar* row = edgeMap + (size_t)y * (size_t)(4 * edgeStrideWords);
            for (int x = 8 * bx; x < min(8 * bx + 8, width); ++x) {
                const int e = row[x];
                largest = max(largest, e);
                strong += (float)e > detailThresh;
                flat += (float)e < flatThresh;
            }
        }
        blockMap[by * blockStride + bx] = (float)largest;
        if (complete) atomic_inc(&counts[mnr_block_kind(strong, flat, edgeCountThreshold, textureCountThreshold)]);
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (lid != 0) return;
    atomic_add(&info[MNR_INFO_TEXTURE], counts[MNR_BLOCK_TEXTURE]);
    atomic_add(&info[MNR_INFO_EDGED], counts[MNR_BLOCK_EDGED]);
    atomic_add(&info[MNR_INFO_MOSQUITO], counts[MNR_BLOCK_MOSQUITO]);
    mem_fence(CLK_GLOBAL_MEM_FENCE);
    const uint groups = (uint)(get_num_groups(0) * get_num_groups(1));
    if (atomic_inc(&info[MNR_INFO_DONE]) != groups - 1) return;
    const uint texture = atomic_add(&info[MNR_INFO_TEXTURE], 0u);
    const uint edged = atomic_add(&info[MNR_INFO_EDGED], 0u);
    const uint mosquito = atomic_add(&info[MNR_INFO_MOSQUITO], 0u);
    __global float* history = (__global float*)(info + MNR_INFO_HISTORY);
    const uint index = info[MNR_INFO_HISTORY_INDEX] % 4u;
    info[MNR_INFO_DONE] = 0;
    history[index] = mnr_frame_factor(texture, edged, mosquito, width * height / 64, mosquitoToTextureThreshold,
                                      mosquitoToTextureDev, edgedBlocksCountThreshold, edgedBlocksCountDev);
    info[MNR_INFO_HISTORY_INDEX] = (index + 1u) % 4u;
    ((__global float*)info)[MNR_INFO_ADAPTIVE] = mnr_history_mean(history[0], history[1], history[2], history[3]);
}
