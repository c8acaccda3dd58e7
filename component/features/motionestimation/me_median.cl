// MedianFilter3x3: a work group of 16 x 4 vectors loads the 18 x 6 tile
// around it (coordinates clamped to the field), then each vector becomes the
// vector median of those of its 3 x 3 neighbours whose confidence is not
// below its own; a changed vector loses its confidence. Fields are short2
// buffers (vectors; companions: bestSad, confidence), pitch in elements, read
// and written here as 32-bit words (x or bestSad in the low half), and the
// item's loops are unrolled with selects for the skipped neighbours: vector
// types and loops of the item's own would stop PoCL's vectoriser.

#define ME_TILE_WIDTH 18
#define ME_TILE_SIZE (ME_TILE_WIDTH * 6)

// Tile element t of the group whose tile starts at field column gx0, row gy0.
static inline __attribute__((always_inline)) void me_median_stage(
    int t, int gx0, int gy0, __global const uint* vectors, __global const uint* infos, int width, int height,
    int pitch, __local short* tileX, __local short* tileY, __local ushort* tileConf) {
    const int x = clamp(gx0 + t % ME_TILE_WIDTH, 0, width - 1), y = clamp(gy0 + t / ME_TILE_WIDTH, 0, height - 1);
    const uint v = vectors[y * pitch + x];
    tileX[t] = (short)(v & 0xFFFFu);
    tileY[t] = (short)(v >> 16);
    tileConf[t] = (ushort)(infos[y * pitch + x] >> 16);
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1))) void MedianFilter3x3(
    __global const short2* pInMotionVectors, __global const short2* pInVectorsAddInfo,
    __global short2* pOutMotionVectors, __global short2* pOutVectorsAddInfo, int vectorsFieldWidth,
    int vectorsFieldHeight, int vectorsFieldPitch) {
    __local short tileX[ME_TILE_SIZE], tileY[ME_TILE_SIZE];
    __local ushort tileConf[ME_TILE_SIZE];
    __global const uint* vectors = (__global const uint*)pInMotionVectors;
    __global const uint* infos = (__global const uint*)pInVectorsAddInfo;
    const int lx = get_local_id(0), ly = get_local_id(1), lid = 16 * ly + lx;
    const int gx0 = 16 * (int)get_group_id(0) - 1, gy0 = 4 * (int)get_group_id(1) - 1;
    const int width = vectorsFieldWidth, height = vectorsFieldHeight, pitch = vectorsFieldPitch;
    me_median_stage(lid, gx0, gy0, vectors, infos, width, height, pitch, tileX, tileY, tileConf);
    if (lid + 64 < ME_TILE_SIZE)
        me_median_stage(lid + 64, gx0, gy0, vectors, infos, width, height, pitch, tileX, tileY, tileConf);
    barrier(CLK_LOCAL_MEM_FENCE);
    const int x = (int)get_global_id(0), y = (int)get_global_id(1);
    if (x >= width || y >= height) return;
    const int centre = ME_TILE_WIDTH * (ly + 1) + lx + 1;
    const ushort own = tileConf[centre];
    const short inX = tileX[centre], inY = tileY[centre];
    short chosenX = inX, chosenY = inY;
    long least = LONG_MAX;
#pragma unroll
    for (int i = 0; i < 9; ++i) {
        const int ti = centre + ME_TILE_WIDTH * (i / 3 - 1) + i % 3 - 1;
        const short xi = tileX[ti], yi = tileY[ti];
        long sum = 0;
#pragma unroll
        for (int j = 0; j < 9; ++j) {
            const int tj = centre + ME_TILE_WIDTH * (j / 3 - 1) + j % 3 - 1;
            const int dx = (short)(xi - tileX[tj]), dy = (short)(yi - tileY[tj]);
            sum += tileConf[tj] < own ? 0L : (long)(dx * dx) + (long)(dy * dy);
        }
        const bool better = tileConf[ti] >= own && sum < least;
        least = better ? sum : least;
        chosenX = better ? xi : chosenX;
        chosenY = better ? yi : chosenY;
    }
    const int at = y * pitch + x;
    const uint info = infos[at];
    ((__global uint*)pOutMotionVectors)[at] = (uint)(ushort)chosenX | (uint)(ushort)chosenY << 16;
    ((__global uint*)pOutVectorsAddInfo)[at] = chosenX != inX || chosenY != inY ? info & 0xFFFFu : info;
}
