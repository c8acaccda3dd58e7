// VectorsScale16to8Adv: each block of the finer field (8 x 8 pixels of this
// level's pictures at (8 bx, 8 by)) takes, of its parent and the parent's
// three neighbours towards the block's quadrant, the vector (times the gain)
// with the smallest 8 x 8 SAD at half that vector; four items per block, one
// per candidate, item 0 decides; the SAD takes eight bytes of a row at a time
// where both blocks lie inside the pictures. Pictures are R/UnsignedInt32 views read
// clamped to the edge; fields are short2 buffers, pitch in elements. Where
// maxHorzVector is above 0, each vector made is also counted into the global
// model's histogram (me_count_vector). A candidate whose half vector an
// earlier candidate of the block has would give the same SAD, and item 0 keeps
// the first of equal SADs: it skips the SAD and leaves UINT_MAX.

// Candidate n's parent of block (bx, by): its column and row in the coarser field.
static inline __attribute__((always_inline)) int2 me_scale_parent(int bx, int by, int n, int width16, int height16) {
    return (int2)(min(max(bx / 2 + n % 2 - 1 + bx % 2, 0), width16 - 1),
                  min(max(by / 2 + n / 2 - 1 + by % 2, 0), height16 - 1));
}

// The vector of the coarser field at at, times the gain.
static inline __attribute__((always_inline)) short2 me_scale_vector(__global const short2* field, int pitch16, int2 at,
                                                                    uint gain) {
    const short2 v = field[at.y * pitch16 + at.x];
    return (short2)((short)(v.x * (int)gain), (short)(v.y * (int)gain));
}

// The 8 x 8 SAD of the block at (x, y) of first against second displaced by (hx, hy).
static inline __attribute__((always_inline)) uint me_scale_sad(qor_desc first, qor_desc second, int x, int y, int hx,
                                                               int hy) {
    uint sad = 0;
    if (x + 8 <= first.row_bytes && y + 8 <= first.height && x + hx >= 0 && y + hy >= 0 &&
        x + hx + 8 <= second.row_bytes && y + hy + 8 <= second.height) {
        ushort8 acc = (ushort8)(0);
        for (int j = 0; j < 8; ++j) {
            const uchar8 p = vload8(0, first.rows + (size_t)(y + j) * first.pitch + x);
            const uchar8 q = vload8(0, second.rows + (size_t)(y + hy + j) * second.pitch + x + hx);
            acc += convert_ushort8(max(p, q) - min(p, q));
        }
        const ushort4 h4 = acc.lo + acc.hi;
        const ushort2 h2 = h4.lo + h4.hi;
        return (uint)h2.x + (uint)h2.y;
    }
    for (int j = 0; j < 8; ++j)
        for (int w = 0; w < 8; w += 4)
            sad = tovek_sad(me_load4(first, x + w, y + j), me_load4(second, x + w + hx, y + j + hy), sad);
    return sad;
}

__kernel __attribute__((reqd_work_group_size(8, 8, 4))) void VectorsScale16to8Adv(
    __global const uchar* firstImage, __global const uchar* secondImage, __global const short2* pInMotionVectors,
    __global const short2* pInVectorsAddInfo, __global short2* pOutMotionVectors, __global short2* pOutVectorsAddInfo,
    int vectorsFieldWidth, int vectorsFieldHeight, int vectorsFieldPitch, int vectorsFieldWidth16,
    int vectorsFieldHeight16, int vectorsFieldPitch16, uint inputVectorsGain, __global uint* pHistogram,
    int maxHorzVector, int maxVertVector, int histogramPitch) {
    __local uint sads[8 * 8 * 4];
    const int bx = (int)get_global_id(0), by = (int)get_global_id(1), n = (int)get_local_id(2);
    const int slot = 4 * (8 * (int)get_local_id(1) + (int)get_local_id(0));
    const int w16 = vectorsFieldWidth16, h16 = vectorsFieldHeight16, pitch16 = vectorsFieldPitch16;
    const uint gain = inputVectorsGain;
    const short2 v = me_scale_vector(pInMotionVectors, pitch16, me_scale_parent(bx, by, n, w16, h16), gain);
    const int hx = v.x / 2, hy = v.y / 2;
    bool repeated = false;
    for (int m = 0; m < n && !repeated; ++m) {
        const short2 e = me_scale_vector(pInMotionVectors, pitch16, me_scale_parent(bx, by, m, w16, h16), gain);
        repeated = e.x / 2 == hx && e.y / 2 == hy;
    }
    const qor_desc first = qor_load_desc(firstImage), second = qor_load_desc(secondImage);
    const uint sad = repeated ? UINT_MAX : me_scale_sad(first, second, 8 * bx, 8 * by, hx, hy);
    sads[slot + n] = sad;
    barrier(CLK_LOCAL_MEM_FENCE);
    if (n != 0 || bx >= vectorsFieldWidth || by >= vectorsFieldHeight) return;
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (sads[slot + k] < sads[slot + best]) best = k;
    const int2 at = me_scale_parent(bx, by, best, w16, h16);
    const short2 chosen = me_scale_vector(pInMotionVectors, pitch16, at, gain);
    const short2 info = pInVectorsAddInfo[at.y * pitch16 + at.x];
    pOutMotionVectors[by * vectorsFieldPitch + bx] = chosen;
    pOutVectorsAddInfo[by * vectorsFieldPitch + bx] = (short2)((short)sads[slot + best], info.y);
    if (maxHorzVector > 0) me_count_vector(pHistogram, chosen, maxHorzVector, maxVertVector, histogramPitch);
}
