// FullSearch16x16AdvWithHistory: one work item (a group of its own) per
// 16 x 16 block of the field. The block, each candidate column's part of the
// 32 x 32 window of the second picture around the search centre and the
// 16 x 16 candidate map live in local memory; the SADs, the map's minima and
// the penalties run in loops of the item's own, which the compiler
// vectorises (so no library abs, min, max or clamp in them: they are calls). Pictures are
// R/UnsignedInt32 views of 8-bit planes, read clamped to the edge; vector
// fields are short2 buffers, pitch in elements.

#define ME_R 8

// width x height bytes of the picture from (x, y), both clamped to it, rows
// width bytes apart.
static inline __attribute__((always_inline)) void me_stage(qor_desc d, int x, int y, int width, int height,
                                                           __local uchar* restrict to) {
    if (x >= 0 && y >= 0 && x + width <= d.row_bytes && y + height <= d.height) {
        for (int j = 0; j < height; ++j) {
            __global const uchar* restrict row = d.rows + (size_t)(y + j) * d.pitch + x;
            for (int i = 0; i < width; ++i) to[width * j + i] = row[i];
        }
        return;
    }
    const int last = d.row_bytes - 1;
    for (int j = 0; j < height; ++j) {
        __global const uchar* restrict row = d.rows + (size_t)qor_iclamp(y + j, 0, d.height - 1) * d.pitch;
        for (int i = 0; i < width; ++i) to[width * j + i] = row[qor_iclamp(x + i, 0, last)];
    }
}

// The SAD of 256 bytes.
static inline __attribute__((always_inline)) uint me_sad256(__local const uchar* restrict a,
                                                            __local const uchar* restrict b) {
    uint sad = 0;
#pragma clang loop vectorize_width(32) interleave_count(8)
    for (int i = 0; i < 256; ++i) {
        const int d = (int)a[i] - (int)b[i];
        sad += (uint)(d < 0 ? -d : d);
    }
    return sad;
}

__kernel __attribute__((reqd_work_group_size(1, 1, 1))) void FullSearch16x16AdvWithHistory(
    __global const uchar* firstImageY, __global const uchar* secondImageY, __global short2* pInOutMotionVectors,
    __global const float* pGlobalCoeffs, __global const short2* pInOutMotionVectorsHist,
    __global short2* pInOutMotionVectorsAddInfo, int vectorsFieldWidth, int vectorsFieldHeight,
    int vectorsFieldPitch, int isForward, __global const uint* pSceneChangeBuffer, int isHalfPelOutput) {
    __local uchar blk[256];         // 16 rows of 16 bytes
    __local uchar moved[256];       // the same at one vector
    __local uchar cols[16 * 512];   // per candidate column dx + 8: the window's 32 rows of 16 bytes from it
    __local uint map[256];          // candidate (dx, dy) at (dy + 8) * 16 + dx + 8

    const int bx = get_group_id(0), by = get_group_id(1);
    const int x0 = 16 * bx, y0 = 16 * by;
    const qor_desc first = qor_load_desc(firstImageY), second = qor_load_desc(secondImageY);
    const short2 cur = pInOutMotionVectors[by * vectorsFieldPitch + bx];
    const int gpx = me_truncate_coefficient(pGlobalCoeffs[0]), gpy = me_truncate_coefficient(pGlobalCoeffs[1]);

    // The block, and the SADs at the zero, predicted and global vectors.
    me_stage(first, x0, y0, 16, 16, blk);
    me_stage(second, x0, y0, 16, 16, moved);
    const uint zeroSad = me_sad256(moved, blk);
    me_stage(second, x0 + cur.x, y0 + cur.y, 16, 16, moved);
    const uint candSad = me_sad256(moved, blk);
    me_stage(second, x0 + gpx, y0 + gpy, 16, 16, moved);
    const uint globSad = me_sad256(moved, blk);
    const bool useGlobal = globSad < candSad;
    const int cx = useGlobal ? gpx : cur.x, cy = useGlobal ? gpy : cur.y;

    // The window, so that a candidate's 256 bytes follow each other as the block's do.
    const int wx = x0 - ME_R + cx, wy = y0 - ME_R + cy;
    for (int dx = 0; dx < 16; ++dx) me_stage(second, wx + dx, wy, 16, 32, cols + 512 * dx);

    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 16; ++dx)
            map[16 * dy + dx] = me_word(me_sad256(cols + 512 * dx + 16 * dy, blk), dx - ME_R, dy - ME_R);

    uint best = 0xFFFFFFFFu, worst = 0;
    for (int t = 0; t < 256; ++t) {
        best = qor_umin(best, map[t]);
        worst = qor_umax(worst, map[t]);
    }
    {
        const int bdx = me_dx(best), bdy = me_dy(best);
        uint next = 0xFFFFFFFFu;
        for (int t = 0; t < 256; ++t) {
            const int ex = (t & 15) - ME_R - bdx, ey = (t >> 4) - ME_R - bdy;
            next = ex * ex + ey * ey >= ME_R * ME_R ? qor_umin(next, map[t]) : next;
        }
        worst = me_cost(worst);
        const int conf = me_confidence(me_cost(best), me_cost(next), worst);
        const float sceneValue = as_float(pSceneChangeBuffer[0]);
        int predX = gpx, predY = gpy;
        if ((pSceneChangeBuffer[1] & 15u) == 0) {
            const int hx = clamp(bx + me_history_offset(cur.x, isForward), 0, vectorsFieldWidth - 1);
            const int hy = clamp(by + me_history_offset(cur.y, isForward), 0, vectorsFieldHeight - 1);
            const short2 h = pInOutMotionVectorsHist[hy * vectorsFieldPitch + hx];
            predX = h.x / 2;
            predY = h.y / 2;
        }
        const int weight = me_penalty_weight(conf, me_cost(best), sceneValue);
        const int limit = me_penalty_limit(predX, predY);

        uint chosen = 0xFFFFFFFFu;
        for (int t = 0; t < 256; ++t) {
            const int dx = (t & 15) - ME_R, dy = (t >> 4) - ME_R;
            const uint word =
                me_with_cost(map[t], me_penalised_cost(me_cost(map[t]), cx + dx - predX, cy + dy - predY, limit, weight));
            map[t] = word;
            chosen = qor_umin(chosen, word);
        }

        const int cdx = me_dx(chosen), cdy = me_dy(chosen);
        int vx = 2 * (cx + cdx), vy = 2 * (cy + cdy);
        if (worst > 4096 && isHalfPelOutput && me_abs(cdx) < ME_R - 2 && me_abs(cdy) < ME_R - 2) {
            uint words[25];
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i) words[5 * j + i] = map[(cdy + j - 2 + ME_R) * 16 + cdx + i - 2 + ME_R];
            const MeSubPel f = me_spline_refine(words);
            vx = me_refined_component(cx, (float)cdx + f.x);
            vy = me_refined_component(cy, (float)cdy + f.y);
        }
        uint outSad = me_cost(chosen);
        if (me_zero_wins(zeroSad, conf, outSad)) {
            vx = vy = 0;
            outSad = zeroSad;
        }
        pInOutMotionVectors[by * vectorsFieldPitch + bx] = (short2)((short)vx, (short)vy);
        pInOutMotionVectorsAddInfo[by * vectorsFieldPitch + bx] = (short2)((short)outSad, (short)conf);
    }
}
