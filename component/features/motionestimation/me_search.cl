// FullSearch16x16AdvWithHistory: one work group of 4 x 16 items per 16 x 16
// block of the field. The block, the 32 x 32 window of the second picture
// around the search centre and the 16 x 16 candidate map live in local
// memory; item (lx, ly) sums the SADs of the offsets dx = 4 lx + j - 8
// (j = 0..3), dy = ly - 8, sixteen bytes of a row at a time (the quad SAD's
// sums, in a form the compiler vectorises). Pictures are R/UnsignedInt32
// views of 8-bit planes, read clamped to the edge; vector fields are short2
// buffers, pitch in elements.

#define ME_R 8
#define ME_ITEMS 64

__kernel __attribute__((reqd_work_group_size(4, 16, 1))) void FullSearch16x16AdvWithHistory(
    __global const uchar* firstImageY, __global const uchar* secondImageY, __global short2* pInOutMotionVectors,
    __global const float* pGlobalCoeffs, __global const short2* pInOutMotionVectorsHist,
    __global short2* pInOutMotionVectorsAddInfo, int vectorsFieldWidth, int vectorsFieldHeight,
    int vectorsFieldPitch, int isForward, __global const uint* pSceneChangeBuffer, int isHalfPelOutput) {
    __local uint blk[ME_ITEMS];       // 16 rows of 4 words
    __local uint win[4 * ME_ITEMS];   // 32 rows of 8 words
    __local uint map[4 * ME_ITEMS];   // candidate (dx, dy) at (dy + 8) * 16 + dx + 8
    __local uint part[3 * ME_ITEMS];  // per-item partial sums and minima
    __local int shared[9];            // c.x, c.y, zeroSad, conf, weight, limit, pred.x, pred.y, worstSad

    const int lx = get_local_id(0), ly = get_local_id(1), lid = ly * 4 + lx;
    const int bx = get_group_id(0), by = get_group_id(1);
    const int x0 = 16 * bx, y0 = 16 * by;
    const qor_desc first = qor_load_desc(firstImageY), second = qor_load_desc(secondImageY);
    const short2 cur = pInOutMotionVectors[by * vectorsFieldPitch + bx];
    const int gpx = me_truncate_coefficient(pGlobalCoeffs[0]), gpy = me_truncate_coefficient(pGlobalCoeffs[1]);

    // The block, and the SADs at the zero, predicted and global vectors.
    const uint a = me_load4(first, x0 + 4 * lx, y0 + ly);
    blk[lid] = a;
    part[lid] = tovek_sad(a, me_load4(second, x0 + 4 * lx, y0 + ly), 0u);
    part[ME_ITEMS + lid] = tovek_sad(a, me_load4(second, x0 + 4 * lx + cur.x, y0 + ly + cur.y), 0u);
    part[2 * ME_ITEMS + lid] = tovek_sad(a, me_load4(second, x0 + 4 * lx + gpx, y0 + ly + gpy), 0u);
    barrier(CLK_LOCAL_MEM_FENCE);
    if (lid == 0) {
        uint zeroSad = 0, candSad = 0, globSad = 0;
        for (int i = 0; i < ME_ITEMS; ++i) {
            zeroSad += part[i];
            candSad += part[ME_ITEMS + i];
            globSad += part[2 * ME_ITEMS + i];
        }
        const bool useGlobal = globSad < candSad;
        shared[0] = useGlobal ? gpx : cur.x;
        shared[1] = useGlobal ? gpy : cur.y;
        shared[2] = (int)zeroSad;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const int cx = shared[0], cy = shared[1];

    // The window: sixteen bytes per item when it lies inside the picture.
    const int wx = x0 - ME_R + cx, wy = y0 - ME_R + cy;
    if (wx >= 0 && wy >= 0 && wx + 32 <= second.row_bytes && wy + 32 <= second.height) {
        __global const uchar* src = second.rows + (size_t)(wy + (lid >> 1)) * second.pitch + wx + 16 * (lid & 1);
        vstore16(vload16(0, src), 0, (__local uchar*)win + 16 * lid);
    } else {
        for (int t = lid; t < 4 * ME_ITEMS; t += ME_ITEMS) win[t] = me_load4(second, wx + 4 * (t & 7), wy + (t >> 3));
    }
    barrier(CLK_LOCAL_MEM_FENCE);

    {
        __local const uchar* block = (__local const uchar*)blk;
        __local const uchar* window = (__local const uchar*)win + 32 * ly + 4 * lx;
        for (int j = 0; j < 4; ++j) {
            ushort16 acc = (ushort16)(0);
            for (int r = 0; r < 16; ++r) {
                const uchar16 a = vload16(0, window + 32 * r + j), b = vload16(0, block + 16 * r);
                acc += convert_ushort16(max(a, b) - min(a, b));
            }
            const ushort8 h8 = acc.lo + acc.hi;
            const ushort4 h4 = h8.lo + h8.hi;
            const ushort2 h2 = h4.lo + h4.hi;
            const uint sad = (uint)h2.x + (uint)h2.y;
            map[16 * ly + 4 * lx + j] = me_word(sad, 4 * lx + j - ME_R, ly - ME_R);
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);

    if (lid == 0) {
        uint best = 0xFFFFFFFFu, worst = 0;
        for (int t = 0; t < 4 * ME_ITEMS; ++t) {
            best = min(best, map[t]);
            worst = max(worst, map[t]);
        }
        const int bdx = me_dx(best), bdy = me_dy(best);
        uint next = 0xFFFFFFFFu;
        for (int t = 0; t < 4 * ME_ITEMS; ++t) {
            const int ex = (t & 15) - ME_R - bdx, ey = (t >> 4) - ME_R - bdy;
            if (ex * ex + ey * ey >= ME_R * ME_R) next = min(next, map[t]);
        }
        const int conf = me_confidence(me_cost(best), me_cost(next), me_cost(worst));
        const float sceneValue = as_float(pSceneChangeBuffer[0]);
        int predX = gpx, predY = gpy;
        if ((pSceneChangeBuffer[1] & 15u) == 0) {
            const int hx = clamp(bx + me_history_offset(cur.x, isForward), 0, vectorsFieldWidth - 1);
            const int hy = clamp(by + me_history_offset(cur.y, isForward), 0, vectorsFieldHeight - 1);
            const short2 h = pInOutMotionVectorsHist[hy * vectorsFieldPitch + hx];
            predX = h.x / 2;
            predY = h.y / 2;
        }
        shared[3] = conf;
        shared[4] = me_penalty_weight(conf, me_cost(best), sceneValue);
        shared[5] = me_penalty_limit(predX, predY);
        shared[6] = predX;
        shared[7] = predY;
        shared[8] = (int)me_cost(worst);
    }
    barrier(CLK_LOCAL_MEM_FENCE);

    {
        const int weight = shared[4], limit = shared[5], predX = shared[6], predY = shared[7];
        uint least = 0xFFFFFFFFu;
        for (int j = 0; j < 4; ++j) {
            const int t = 16 * ly + 4 * lx + j;
            const int dx = 4 * lx + j - ME_R, dy = ly - ME_R;
            const uint word = me_with_cost(
                map[t], me_penalised_cost(me_cost(map[t]), cx + dx - predX, cy + dy - predY, limit, weight));
            map[t] = word;
            least = min(least, word);
        }
        part[lid] = least;
    }
    barrier(CLK_LOCAL_MEM_FENCE);

    if (lid == 0) {
        uint best = 0xFFFFFFFFu;
        for (int i = 0; i < ME_ITEMS; ++i) best = min(best, part[i]);
        const int bdx = me_dx(best), bdy = me_dy(best);
        const int conf = shared[3];
        int vx = 2 * (cx + bdx), vy = 2 * (cy + bdy);
        if (shared[8] > 4096 && isHalfPelOutput && me_abs(bdx) < ME_R - 2 && me_abs(bdy) < ME_R - 2) {
            uint words[25];
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i) words[5 * j + i] = map[(bdy + j - 2 + ME_R) * 16 + bdx + i - 2 + ME_R];
            const MeSubPel f = me_spline_refine(words);
            vx = me_refined_component(cx, (float)bdx + f.x);
            vy = me_refined_component(cy, (float)bdy + f.y);
        }
        uint outSad = me_cost(best);
        if (me_zero_wins((uint)shared[2], conf, outSad)) {
            vx = vy = 0;
            outSad = (uint)shared[2];
        }
        pInOutMotionVectors[by * vectorsFieldPitch + bx] = (short2)((short)vx, (short)vy);
        pInOutMotionVectorsAddInfo[by * vectorsFieldPitch + bx] = (short2)((short)outSad, (short)conf);
    }
}
