// VectorsScale16to8Adv: each block of the finer field (8 x 8 pixels of this
// level's pictures at (8 bx, 8 by)) takes, of its parent and the parent's
// three neighbours towards the block's quadrant, the vector (times the gain)
// with the smallest 8 x 8 SAD at half that vector; four items per block, one
// per candidate, item 0 decides; the SAD takes eight bytes of a row at a time
// where both blocks lie inside the pictures. Pictures are R/UnsignedInt32 views read
// clamped to the edge; fields are short2 buffers, pitch in elements. Where
// maxHorzVector is above 0, each vector made is also counted into the global
// model's histogram (me_count_vector).

__kernel __attribute__((reqd_work_group_size(8, 8, 4))) void VectorsScale16to8Adv(
    __global const uchar* firstImage, __global const uchar* secondImage, __global const short2* pInMotionVectors,
    __global const short2* pInVectorsAddInfo, __global short2* pOutMotionVectors, __global short2* pOutVectorsAddInfo,
    int vectorsFieldWidth, int vectorsFieldHeight, int vectorsFieldPitch, int vectorsFieldWidth16,
    int vectorsFieldHeight16, int vectorsFieldPitch16, uint inputVectorsGain, __global uint* pHistogram,
    int maxHorzVector, int maxVertVector, int histogramPitch) {
    __local uint sads[8 * 8 * 4];
    const int bx = (int)get_global_id(0), by = (int)get_global_id(1), n = (int)get_local_id(2);
    const int slot = 4 * (8 * (int)get_local_id(1) + (int)get_local_id(0));
    const int px = bx % 2, py = by % 2;
    const int cx = min(max(bx / 2 + n % 2 - 1 + px, 0), vectorsFieldWidth16 - 1);
    const int cy = min(max(by / 2 + n / 2 - 1 + py, 0), vectorsFieldHeight16 - 1);
    const short2 parent = pInMotionVectors[cy * vectorsFieldPitch16 + cx];
    const short vx = (short)(parent.x * (int)inputVectorsGain), vy = (short)(parent.y * (int)inputVectorsGain);
    const qor_desc first = qor_load_desc(firstImage), second = qor_load_desc(secondImage);
    const int hx = vx / 2, hy = vy / 2;
    const int x = 8 * bx, y = 8 * by;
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
        sad = (uint)h2.x + (uint)h2.y;
    } else {
        for (int j = 0; j < 8; ++j)
            for (int w = 0; w < 8; w += 4)
                sad = tovek_sad(me_load4(first, x + w, y + j), me_load4(second, x + w + hx, y + j + hy), sad);
    }
    sads[slot + n] = sad;
    barrier(CLK_LOCAL_MEM_FENCE);
    if (n != 0 || bx >= vectorsFieldWidth || by >= vectorsFieldHeight) return;
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (sads[slot + k] < sads[slot + best]) best = k;
    const int bcx = min(max(bx / 2 + best % 2 - 1 + px, 0), vectorsFieldWidth16 - 1);
    const int bcy = min(max(by / 2 + best / 2 - 1 + py, 0), vectorsFieldHeight16 - 1);
    const short2 chosen = pInMotionVectors[bcy * vectorsFieldPitch16 + bcx];
    const short2 info = pInVectorsAddInfo[bcy * vectorsFieldPitch16 + bcx];
    const short2 v = (short2)((short)(chosen.x * (int)inputVectorsGain), (short)(chosen.y * (int)inputVectorsGain));
    pOutMotionVectors[by * vectorsFieldPitch + bx] = v;
    pOutVectorsAddInfo[by * vectorsFieldPitch + bx] = (short2)((short)sads[slot + best], info.y);
    if (maxHorzVector > 0) me_count_vector(pHistogram, v, maxHorzVector, maxVertVector, histogramPitch);
}
