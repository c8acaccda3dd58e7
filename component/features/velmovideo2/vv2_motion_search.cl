// Block motion search between two luma planes (R/UnsignedInt8), blocks of
// ME_BLOCK pixels square.
//
// MotionSearch: one work item per block; searches the reference around the
// block's predicted location (predicted[block], a corner in the reference)
// within +-range pixels and writes the vector from the block to the best match
// (smallest sum of absolute differences, the first found on a tie; reads
// clamped to the edge).

#define ME_32x32 1

#if ME_32x32
#define ME_BLOCK 32
#else
#define ME_BLOCK 16
#endif

static uint vv2_block_sad(__global const uchar* cur, __global const uchar* ref, int2 at, int2 from) {
    uint sad = 0;
    for (int j = 0; j < ME_BLOCK; ++j)
        for (int i = 0; i < ME_BLOCK; ++i) {
            const int a = (int)qor_readi_r_u8(cur, QOR_CLAMP_TO_EDGE, at + (int2)(i, j));
            const int b = (int)qor_readi_r_u8(ref, QOR_CLAMP_TO_EDGE, from + (int2)(i, j));
            sad += (uint)abs(a - b);
        }
    return sad;
}

__kernel void MotionSearch(__global const uchar* cur, __global const uchar* ref, __global const int2* predicted,
                           __global int2* vectors, int blocksX, int blocksY, int range) {
    const int bx = get_global_id(0), by = get_global_id(1);
    if (bx >= blocksX || by >= blocksY) return;
    const int block = by * blocksX + bx;
    const int2 at = (int2)(bx, by) * ME_BLOCK;
    const int2 centre = predicted[block];
    uint best = UINT_MAX;
    int2 bestFrom = centre;
    for (int dy = -range; dy <= range; ++dy)
        for (int dx = -range; dx <= range; ++dx) {
            const int2 from = centre + (int2)(dx, dy);
            const uint sad = vv2_block_sad(cur, ref, at, from);
            if (sad < best) {
                best = sad;
                bestFrom = from;
            }
        }
    vectors[block] = bestFrom - at;
}
