// Pixel and block classification of the mosquito-noise filter. Maps are byte
// buffers addressed in words (strides in words); one work item per word of
// four pixels (pixel classification) or per 8 x 8 block.

#define MNR_PIXEL_TILE_COLUMNS 256

// The detail of tile column c (1 < c < 255) in row ly from the 4-row minima
// and maxima: range of columns c - 2 .. c + 1.
__attribute__((always_inline)) int MnrDetailAt(__local const uchar* lo, __local const uchar* hi, int ly, int c) {
    __local const uchar* l = lo + ly * MNR_PIXEL_TILE_COLUMNS + c;
    __local const uchar* h = hi + ly * MNR_PIXEL_TILE_COLUMNS + c;
    const int smallest = min(min((int)l[-2], (int)l[-1]), min((int)l[0], (int)l[1]));
    const int largest = max(max((int)h[-2], (int)h[-1]), max((int)h[0], (int)h[1]));
    return largest - smallest;
}

// One work item per word of four pixels; a group of 64 x 4 stages luma rows
// y0 - 2 .. y0 + 4 over its 64 words (clamped to the plane), takes the 4-row
// minima and maxima of every column, and yields the 62 middle words of edge
// map and, from its even rows, their cells of the flag map.
__kernel __attribute__((reqd_work_group_size(64, 4, 1)))
void MNPixelClassify(__global const uchar* src, int offsetX, int offsetY, __global uchar* edgeMap,
                     __global uchar* flagMap, int absFlatThres, int highDetailThres, int midDetailThres,
                     int widthWords, int padding, int height, int inputPitch, int edgeStrideWords,
                     int flagStrideWords) {
    __local uchar tile[7 * MNR_PIXEL_TILE_COLUMNS];
    __local uchar lo[4 * MNR_PIXEL_TILE_COLUMNS];
    __local uchar hi[4 * MNR_PIXEL_TILE_COLUMNS];
    __local uchar details[4 * MNR_PIXEL_TILE_COLUMNS];
    const int lx = (int)get_local_id(0);
    const int ly = (int)get_local_id(1);
    const int width = 4 * widthWords - padding;
    const int x0 = 4 * ((int)get_group_id(0) * 62 - 1);
    const int y0 = (int)get_group_id(1) * 4;
    for (int i = ly * 64 + lx; i < 7 * MNR_PIXEL_TILE_COLUMNS; i += 256) {
        const int y = clamp(y0 - 2 + i / MNR_PIXEL_TILE_COLUMNS, 0, height - 1);
        const int x = clamp(x0 + i % MNR_PIXEL_TILE_COLUMNS, 0, width - 1);
        tile[i] = qor_row(src, y)[x];
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int k = 0; k < 4; ++k) {
        const int c = 4 * lx + k;
        __local const uchar* column = tile + ly * MNR_PIXEL_TILE_COLUMNS + c;
        const int a = column[0];
        const int b = column[MNR_PIXEL_TILE_COLUMNS];
        const int d = column[2 * MNR_PIXEL_TILE_COLUMNS];
        const int e = column[3 * MNR_PIXEL_TILE_COLUMNS];
        lo[ly * MNR_PIXEL_TILE_COLUMNS + c] = (uchar)min(min(a, b), min(d, e));
        hi[ly * MNR_PIXEL_TILE_COLUMNS + c] = (uchar)max(max(a, b), max(d, e));
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const int word = (int)get_group_id(0) * 62 + lx - 1;
    const int y = y0 + ly;
    const int inside = lx >= 1 && lx < 63 && word < widthWords && y < height;
    if (inside) {
        __global uchar* edges = edgeMap + (size_t)y * (size_t)(4 * edgeStrideWords) + 4 * word;
        for (int k = 0; k < 4; ++k) {
            const int e = MnrDetailAt(lo, hi, ly, 4 * lx + k);
            details[ly * MNR_PIXEL_TILE_COLUMNS + 4 * lx + k] = (uchar)e;
            edges[k] = (uchar)e;
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (!inside || (y & 1) != 0) return;
    // Cells 2 word and 2 word + 1; the last word also fills the cells up to a
    // whole flag word, from its last column.
    __local const uchar* row0 = details + ly * MNR_PIXEL_TILE_COLUMNS + 4 * lx;
    __local const uchar* row1 = y + 1 < height ? row0 + MNR_PIXEL_TILE_COLUMNS : row0;
    const int cellsEnd = word == widthWords - 1 ? (2 * widthWords + 3) / 4 * 4 : 2 * word + 2;
    __global uchar* flags = flagMap + (size_t)(y / 2) * (size_t)(4 * flagStrideWords);
    for (int cx = 2 * word; cx < cellsEnd; ++cx) {
        const int c0 = min(2 * cx - 4 * word, 3);
        const int c1 = min(2 * cx + 1 - 4 * word, 3);
        const int a = row0[c0];
        const int b = row0[c1];
        const int c = row1[c0];
        const int d = row1[c1];
        flags[cx] = (uchar)mnr_cell_flag(max(max(a, b), max(c, d)), min(min(a, b), min(c, d)), midDetailThres,
                                         absFlatThres);
    }
}

// One work item per block: the block map entry, and for a complete block its
// kind, counted per group in local memory and added to the record; the last
// group to finish turns the counts into the adaptive strength.
__kernel __attribute__((reqd_work_group_size(64, 4, 1)))
void MNBlockClassify(__global const uchar* edgeMap, __global float* blockMap, int width, int height,
                     int edgeStrideWords, int blockStride, float flatThresh, float detailThresh,
                     int edgeCountThreshold, int textureCountThreshold, float mosquitoToTextureThreshold,
                     float mosquitoToTextureDev, float edgedBlocksCountThreshold, float edgedBlocksCountDev,
                     __global uint* info) {
    __local uint counts[4];
    const int lid = (int)(get_local_id(1) * 64 + get_local_id(0));
    if (lid < 4) counts[lid] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);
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
