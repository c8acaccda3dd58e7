// The directional deinterlacer's kernels over directional_math.cl.h. Every
// image comes with its header (qor_row addresses its rows); one work item per
// 4-byte word of a row, its bytes done one after another, except in the
// spatial analysis (one pixel per work item).

// HD 1 searches fewer angles (luma rows of 1280 bytes or more); the programs
// of the kernels built without it hold the HD 0 luma kernels, unused.
#ifndef HD
#define HD 0
#endif

__attribute__((always_inline)) DirPlane dir_plane(__global const uchar* img) {
    DirPlane p;
    p.rows = qor_row(img, 0);
    p.pitch = qor_pitch(img);
    p.width = qor_plane_row_bytes(img);
    p.height = qor_plane_height(img);
    return p;
}

// Each group of 16 x 16 items sums 16 words by 32 rows, even and odd rows
// apart, and adds both sums >> 9 to word 4 top0bot1 + 1.
__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void PullDownDetect(__global int* record, __global const uchar* currImg, __global const uchar* next2Img,
                    int top0bot1) {
    __local int even[256];
    __local int odd[256];
    const DirPlane curr = dir_plane(currImg);
    const DirPlane next2 = dir_plane(next2Img);
    const int j = get_global_id(0);
    const int r0 = 2 * (int)get_global_id(1);
    int s0 = 0, s1 = 0;
    if (4 * j < curr.width && r0 < curr.height) {
        for (int k = 0; k < 4; ++k) {
            s0 += dir_abs(dir_at(next2, 4 * j, k, r0) - dir_at(curr, 4 * j, k, r0));
            s1 += dir_abs(dir_at(next2, 4 * j, k, r0 + 1) - dir_at(curr, 4 * j, k, r0 + 1));
        }
    }
    const int lid = get_local_id(1) * 16 + get_local_id(0);
    even[lid] = s0;
    odd[lid] = s1;
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int stride = 128; stride > 0; stride >>= 1) {
        if (lid < stride) {
            even[lid] += even[lid + stride];
            odd[lid] += odd[lid + stride];
        }
        barrier(CLK_LOCAL_MEM_FENCE);
    }
    if (lid == 0) atomic_add(&record[4 * top0bot1 + 1], (even[0] >> 9) + (odd[0] >> 9));
}

// Pixel x of field row i: the field's byte to output row 2i + t, the chosen
// and alternative angle codes to code rows 2i and 2i + 1. A group of 32 x 4
// first copies the rows and columns its search reads into local memory
// (rows clamped, columns outside the field 0); ids past the last row clamp
// onto it, past the store width they store nothing.
__kernel __attribute__((reqd_work_group_size(32, 4, 1)))
void SpatialProcessing(__global const uchar* outImg, __global const uchar* storeImg, __global const uchar* currImg,
                       int words, int top0bot1) {
    __local uchar tile[(4 + 3) * DIR_TILE_STRIDE];
    const DirPlane curr = dir_plane(currImg);
    const int t = top0bot1;
    const int firstX = (int)get_group_id(0) * 32 - 16;
    const int firstRow = (int)get_group_id(1) * 4;
    for (int k = (int)(get_local_id(1) * 32 + get_local_id(0)); k < (4 + 3) * DIR_TILE_STRIDE; k += 32 * 4)
        tile[k] = (uchar)dir_at(curr, firstX + k % DIR_TILE_STRIDE, 0, firstRow - t - 1 + k / DIR_TILE_STRIDE);
    barrier(CLK_LOCAL_MEM_FENCE);
    const int x = get_global_id(0);
    const int i = min((int)get_global_id(1), curr.height - 1);
    DirWindow window;
    window.at = tile + (i - firstRow) * DIR_TILE_STRIDE + get_local_id(0) + 16;
    window.x = x;
    const int edge = (i == 0 && t == 1) || (i == curr.height - 1 && t == 0);
    uint chosen[1], alt[1];
    dir_spatial_codes(&window, x, HD, edge, chosen, alt);
    if (x < curr.width && 2 * i + t < qor_plane_height(outImg))
        qor_row(outImg, 2 * i + t)[x] = window.at[(t + 1) * DIR_TILE_STRIDE];
    if (x < 4 * words) {
        qor_row(storeImg, 2 * i)[x] = (uchar)chosen[0];
        qor_row(storeImg, 2 * i + 1)[x] = (uchar)alt[0];
    }
}

// Word j of the missing row next to field row i: the output bytes, the
// future differences and the motion byte; item (0, 0) rewrites the other
// parity's group of the pull-down record.
__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void TemporalProcessing(__global const uchar* outImg, __global const uchar* codesImg, __global uchar* motion,
                        __global const uchar* pastDiffImg, __global const uchar* futrDiffImg, __global int* record,
                        __global const uchar* currImg, __global const uchar* prev1Img,
                        __global const uchar* prev2Img, __global const uchar* next1Img,
                        __global const uchar* next2Img, int words, int mode) {
    DirTemporalInputs in;
    in.curr = dir_plane(currImg);
    in.prev1 = dir_plane(prev1Img);
    in.next1 = dir_plane(next1Img);
    in.next2 = dir_plane(next2Img);
    in.codes = dir_plane(codesImg);
    in.pastDiff = dir_plane(pastDiffImg);
    const int t = mode & 1;
    const int j = get_global_id(0);
    const int i = get_global_id(1);
    const int width = in.curr.width;
    const int height = in.curr.height;
    int c = 0;
    const int state = dir_pulldown_state(record[4 * t], record[4 * t + 1], record[4 * t + 2], mode >> 1,
                                         dir_pulldown_blocks(width, height), &c);
    if (j == 0 && i == 0) {
        const int other = 4 * (1 - t);
        record[other] = record[other + 1];
        record[other + 1] = 0;
        record[other + 2] = c - 1;
        record[other + 3] = 0;
    }
    if (j >= words || i >= height) return;
    const int texels = (width + 3) / 4;
    const int interior = i > 0 && i < height - 1 && j > 0 && j < texels - 1;
    const int outRow = 2 * i + 1 - t;
    __global uchar* out = outRow < qor_plane_height(outImg) ? qor_row(outImg, outRow) : 0;
    __global uchar* futr = qor_row(futrDiffImg, i);
    uint byte = 0;
    for (int k = 0; k < 4; ++k) {
        const int x = 4 * j + k;
        const DirTemporalResult r = dir_temporal(in, i, x, t, HD, state, interior);
        if (out && x < width) out[x] = (uchar)r.out;
        futr[x] = (uchar)r.fd;
        byte |= (uint)r.code << (2 * k);
    }
    motion[(size_t)i * words + j] = (uchar)byte;
}

// Word j of chroma field row i: the field's word to output row 2i + t, the
// missing word from the motion codes of luma rows 2i and 2i + 1.
__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void TemporalChromaProcessing(__global const uchar* outImg, __global const uchar* motion,
                              __global const uchar* currImg, __global const uchar* prevImg,
                              __global const uchar* nextImg, int words, int mapRow, int top0bot1) {
    const DirPlane curr = dir_plane(currImg);
    const DirPlane prev = dir_plane(prevImg);
    const DirPlane next = dir_plane(nextImg);
    const int j = get_global_id(0);
    const int i = get_global_id(1);
    const int t = top0bot1;
    const int outHeight = qor_plane_height(outImg);
    if (j >= words || i >= curr.height) return;
    if (2 * i + t < outHeight) {
        __global uchar* row = qor_row(outImg, 2 * i + t);
        for (int k = 0; k < 4; ++k)
            if (4 * j + k < curr.width) row[4 * j + k] = curr.rows[(size_t)i * curr.pitch + 4 * j + k];
    }
    if (2 * i + 1 - t >= outHeight) return;
    const int lastMapRow = outHeight - 1;
    const int both = motion[(size_t)min(2 * i, lastMapRow) * mapRow + j] &
                     motion[(size_t)min(2 * i + 1, lastMapRow) * mapRow + j];
    __global uchar* row = qor_row(outImg, 2 * i + 1 - t);
    for (int k = 0; k < 4; ++k) {
        const int x = 4 * j + k;
        const int lane = 2 * (k / 2);
        const int code = (both >> (2 * lane)) & (both >> (2 * lane + 2)) & 3;
        if (x < curr.width)
            row[x] = (uchar)dir_chroma(dir_at(curr, x, 0, i - t), dir_at(curr, x, 0, i + 1 - t), dir_at(prev, x, 0, i),
                                       dir_at(next, x, 0, i), code);
    }
}
