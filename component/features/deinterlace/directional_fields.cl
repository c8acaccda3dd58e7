// The directional deinterlacer's pull-down detection and chroma kernels over
// directional_math.cl.h: one work item per 4-byte word of a row. Their
// program holds no angle search, so building it is quick.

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
