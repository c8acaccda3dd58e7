// Block motion search between two luma planes (R/UnsignedInt8), blocks of
// ME_BLOCK pixels square.
//
// MotionSearch: one work item per block; searches the reference around the
// block's predicted location (predicted[block], a corner in the reference)
// within +-range pixels and writes the vector from the block to the best match
// (smallest sum of absolute differences, the first found on a tie; reads
// clamped to the edge). Locations and vectors are (x, y) pairs of ints.

#define ME_32x32 1

#if ME_32x32
#define ME_BLOCK 32
#else
#define ME_BLOCK 16
#endif

// True when the ME_BLOCK square at (x, y) lies inside the plane d.
static inline bool vv2_block_inside(qor_desc d, int x, int y) {
    return x >= 0 && y >= 0 && x <= d.row_bytes - ME_BLOCK && y <= d.height - ME_BLOCK;
}

// Sum of absolute differences of the blocks of cur at (ax, ay) and ref at (fx, fy).
static uint vv2_block_sad(qor_desc cur, qor_desc ref, int ax, int ay, int fx, int fy) {
    uint sad = 0;
    if (vv2_block_inside(cur, ax, ay) && vv2_block_inside(ref, fx, fy)) {
        for (int j = 0; j < ME_BLOCK; ++j) {
            __global const uchar* a = cur.rows + (size_t)(ay + j) * cur.pitch + ax;
            __global const uchar* b = ref.rows + (size_t)(fy + j) * ref.pitch + fx;
            for (int i = 0; i < ME_BLOCK; ++i) sad += (uint)abs((int)a[i] - (int)b[i]);
        }
        return sad;
    }
    for (int j = 0; j < ME_BLOCK; ++j) {
        __global const uchar* a = cur.rows + (size_t)clamp(ay + j, 0, cur.height - 1) * cur.pitch;
        __global const uchar* b = ref.rows + (size_t)clamp(fy + j, 0, ref.height - 1) * ref.pitch;
        for (int i = 0; i < ME_BLOCK; ++i) {
            const int va = a[clamp(ax + i, 0, cur.row_bytes - 1)], vb = b[clamp(fx + i, 0, ref.row_bytes - 1)];
            sad += (uint)abs(va - vb);
        }
    }
    return sad;
}

__kernel void MotionSearch(__global const uchar* cur, __global const uchar* ref, __global const int* predicted,
                           __global int* vectors, int blocksX, int blocksY, int range) {
    const int bx = get_global_id(0), by = get_global_id(1);
    if (bx >= blocksX || by >= blocksY) return;
    const qor_desc curDesc = qor_load_desc(cur), refDesc = qor_load_desc(ref);
    const int block = by * blocksX + bx;
    const int ax = bx * ME_BLOCK, ay = by * ME_BLOCK;
    const int cx = predicted[2 * block], cy = predicted[2 * block + 1];
    uint best = UINT_MAX;
    int bestX = cx, bestY = cy;
    for (int dy = -range; dy <= range; ++dy)
        for (int dx = -range; dx <= range; ++dx) {
            const uint sad = vv2_block_sad(curDesc, refDesc, ax, ay, cx + dx, cy + dy);
            if (sad < best) {
                best = sad;
                bestX = cx + dx;
                bestY = cy + dy;
            }
        }
    vectors[2 * block] = bestX - ax;
    vectors[2 * block + 1] = bestY - ay;
}
