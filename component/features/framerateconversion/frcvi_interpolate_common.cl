// What the three interpolation kernels share: the blend of the two
// compensated sides, the fallback and static gains, and the output words.
// Scalar code throughout (no vector types, no private arrays), so that PoCL
// vectorises the work items.

#define FRC_LINEAR (QOR_NORMALIZED | QOR_CLAMP_TO_EDGE | QOR_LINEAR)
#define FRC_NEAREST (QOR_CLAMP_TO_EDGE | QOR_NEAREST)

// One side's compensated luma of the item's four pixels, where pixels 0 and 2
// landed (normalised) and how far inside the picture the farthest one is.
typedef struct {
    float y0, y1, y2, y3;
    float q0x, q0y, q2x, q2y;
    float edge;
} frc_side;

// The item's place in the pictures and what does not depend on the vectors.
typedef struct {
    int gx, gy;
    bool odd;
    float sx, sy, px, py;
    float c, b, fb;
} frc_item;

static inline __attribute__((always_inline)) float frc_alpha(float b, float olderSide, float newerSide) {
    return ((255.0f - b) * olderSide + b * newerSide) / 255.0f;
}

static inline __attribute__((always_inline)) float frc_between(float v, float a, float b) {
    return clamp(v, fmin(a, b), fmax(a, b));
}

// Four values rounded towards zero and saturated to bytes, byte 0 first.
static inline __attribute__((always_inline)) uint frc_pack(float a, float b, float c, float d) {
    return (uint)convert_uchar_sat(a) | ((uint)convert_uchar_sat(b) << 8) | ((uint)convert_uchar_sat(c) << 16) |
           ((uint)convert_uchar_sat(d) << 24);
}

// How far (normalised) a sample at q lies inside the picture's 2-pixel margin.
static inline __attribute__((always_inline)) float frc_margin(frc_item it, float qx, float qy) {
    return fmin(fmin(qx - 2.0f * it.sx, 1.0f - 2.0f * it.sx - qx), fmin(qy - 2.0f * it.sy, 1.0f - 2.0f * it.sy - qy));
}

static inline __attribute__((always_inline)) float frc_byte(uint w, int k) { return (float)((w >> (8 * k)) & 0xFFu); }

// A linear chroma read, inlined with the prelude's read it makes.
static inline __attribute__((always_inline, flatten)) float2 frc_read_uv(qor_desc uv, float x, float y) {
    return qor_read_rg_un8_d(uv, FRC_LINEAR, (float2)(x, y));
}

static inline __attribute__((always_inline)) float frc_side_u(qor_desc uv, frc_side r, bool odd, float sx, float sy,
                                                              float* v) {
    const float x = odd ? r.q2x + 0.5f * sx : r.q0x + 0.5f * sx;
    const float y = odd ? r.q2y - 0.5f * sy : r.q0y + 0.5f * sy;
    const float2 s = frc_read_uv(uv, x, y);
    *v = s.y * 255.0f;
    return s.x * 255.0f;
}

static inline __attribute__((always_inline)) frc_item frc_item_at(__global const uchar* pPrev, int gx, int gy,
                                                                  float c, __global const uint* fallbackScd) {
    frc_item it;
    const int2 size = qor_size_r_un8(pPrev);
    it.gx = gx;
    it.gy = gy;
    it.odd = (gy & 1) != 0;
    it.sx = 1.0f / (float)size.x;
    it.sy = 1.0f / (float)size.y;
    it.px = ((float)(4 * gx) + 0.5f) * it.sx;
    it.py = ((float)gy + 0.5f) * it.sy;
    // Just after a scene cut the picture falls back wholly to the cross-fade,
    // whose weight then picks the reference on the picture's side of the
    // cut's midpoint: one scene, never a double exposure of both.
    const bool cut = fallbackScd[1] == 2u;
    it.c = cut ? (c < 0.5f ? 0.0f : 1.0f) : c;
    it.b = qor_floor(255.0f * it.c + 0.5f);
    it.fb = cut ? 255.0f : (float)fallbackScd[0];
    return it;
}

static inline __attribute__((always_inline)) float frc_gain(qor_desc gain, frc_item it, int i, int useStatic) {
    const float g =
        useStatic ? qor_read_r_un8_d(gain, FRC_LINEAR, (float2)(it.px + (float)i * it.sx, it.py)) * 255.0f : 0.0f;
    return fmin(g + it.fb, 255.0f);
}

// Steps after the compensation: the edge swap, the optional history clamp,
// the blend, the gains and the luma word; the chroma pair goes to the slot.
static inline __attribute__((always_inline)) uint frc_output(frc_item it, frc_side older, frc_side newer,
                                                             qor_desc pPrevUV, qor_desc pNextUV, bool history,
                                                             frc_side ho, frc_side hn, qor_desc pPrevBuffer,
                                                             qor_desc pNextBuffer, __global const uchar* pStaticGainMask,
                                                             int useStatic, int drawDebugSquare, __local float* slotU,
                                                             __local float* slotV) {
    const float c = it.c;
    const uint ow = qor_readi_r_u32_d(pPrevBuffer, FRC_NEAREST, (int2)(it.gx, it.gy));
    const uint nw = qor_readi_r_u32_d(pNextBuffer, FRC_NEAREST, (int2)(it.gx, it.gy));
    const float lin0 = frc_byte(ow, 0) * (1.0f - c) + frc_byte(nw, 0) * c;
    const float lin1 = frc_byte(ow, 1) * (1.0f - c) + frc_byte(nw, 1) * c;
    const float lin2 = frc_byte(ow, 2) * (1.0f - c) + frc_byte(nw, 2) * c;
    const float lin3 = frc_byte(ow, 3) * (1.0f - c) + frc_byte(nw, 3) * c;

    float olderV, newerV;
    float olderU = frc_side_u(pPrevUV, older, it.odd, it.sx, it.sy, &olderV);
    float newerU = frc_side_u(pNextUV, newer, it.odd, it.sx, it.sy, &newerV);
    const float plainX = it.odd ? it.px + 2.5f * it.sx : it.px + 0.5f * it.sx;
    const float plainY = it.odd ? it.py - 0.5f * it.sy : it.py + 0.5f * it.sy;
    const float2 plainOlder = frc_read_uv(pPrevUV, plainX, plainY);
    const float2 plainNewer = frc_read_uv(pNextUV, plainX, plainY);
    const float staticU = plainOlder.x * 255.0f * (1.0f - c) + plainNewer.x * 255.0f * c;
    const float staticV = plainOlder.y * 255.0f * (1.0f - c) + plainNewer.y * 255.0f * c;

    if (older.edge < 0.0f || newer.edge < 0.0f) {
        if (older.edge < newer.edge) {
            older.y0 = newer.y0;
            older.y1 = newer.y1;
            older.y2 = newer.y2;
            older.y3 = newer.y3;
            olderU = newerU;
            olderV = newerV;
        } else {
            newer.y0 = older.y0;
            newer.y1 = older.y1;
            newer.y2 = older.y2;
            newer.y3 = older.y3;
            newerU = olderU;
            newerV = olderV;
        }
    }
    float o0 = older.y0, o1 = older.y1, o2 = older.y2, o3 = older.y3;
    float n0 = newer.y0, n1 = newer.y1, n2 = newer.y2, n3 = newer.y3;
    float oU = olderU, oV = olderV, nU = newerU, nV = newerV;
    if (history) {
        o0 = frc_between(ho.y0, older.y0, newer.y0);
        o1 = frc_between(ho.y1, older.y1, newer.y1);
        o2 = frc_between(ho.y2, older.y2, newer.y2);
        o3 = frc_between(ho.y3, older.y3, newer.y3);
        n0 = frc_between(hn.y0, older.y0, newer.y0);
        n1 = frc_between(hn.y1, older.y1, newer.y1);
        n2 = frc_between(hn.y2, older.y2, newer.y2);
        n3 = frc_between(hn.y3, older.y3, newer.y3);
        float hoV, hnV;
        const float hoU = frc_side_u(pPrevUV, ho, it.odd, it.sx, it.sy, &hoV);
        const float hnU = frc_side_u(pNextUV, hn, it.odd, it.sx, it.sy, &hnV);
        oU = frc_between(hoU, olderU, newerU);
        oV = frc_between(hoV, olderV, newerV);
        nU = frc_between(hnU, olderU, newerU);
        nV = frc_between(hnV, olderV, newerV);
    }
    const qor_desc gain = qor_load_desc(pStaticGainMask);
    const float g0 = frc_gain(gain, it, 0, useStatic), g1 = frc_gain(gain, it, 1, useStatic);
    const float g2 = frc_gain(gain, it, 2, useStatic), g3 = frc_gain(gain, it, 3, useStatic);
    const float gUV = it.odd ? g2 : g0;
    const int lid = (int)(get_local_id(1) * 8 + get_local_id(0));
    slotU[lid] = frc_alpha(gUV, frc_alpha(it.b, oU, nU), staticU);
    slotV[lid] = frc_alpha(gUV, frc_alpha(it.b, oV, nV), staticV);
    if (drawDebugSquare && it.gx < 4 && it.gy < 16) return ((it.gx + it.gy / 4) & 1) ? 0u : 0xFFFFFFFFu;
    return frc_pack(frc_alpha(g0, frc_alpha(it.b, o0, n0), lin0), frc_alpha(g1, frc_alpha(it.b, o1, n1), lin1),
                    frc_alpha(g2, frc_alpha(it.b, o2, n2), lin2), frc_alpha(g3, frc_alpha(it.b, o3, n3), lin3));
}

// Every chroma slot of the group starts at 128.
static inline __attribute__((always_inline)) void frc_clear_slots(__local float* slotU, __local float* slotV) {
    const int lid = (int)(get_local_id(1) * 8 + get_local_id(0));
    slotU[lid] = 128.0f;
    slotV[lid] = 128.0f;
    barrier(CLK_LOCAL_MEM_FENCE);
}

// After every item of the group made its pair: the items of an even row write
// the chroma word of their own pair and that of the item below, where the
// chroma plane uv (of the output's size) has that row and word: an odd
// height's last row and an odd width's last column have no chroma.
static inline __attribute__((always_inline)) void frc_store_chroma(bool inside, int gx, int gy, qor_desc uv,
                                                                   __global uint* pOutputUV, int offset, int stride,
                                                                   __local const float* slotU,
                                                                   __local const float* slotV) {
    barrier(CLK_LOCAL_MEM_FENCE);
    const int lid = (int)(get_local_id(1) * 8 + get_local_id(0));
    if (inside && (gy & 1) == 0 && gy / 2 < uv.height && gx < (uv.row_bytes + 3) / 4)
        pOutputUV[offset + (size_t)(gy / 2) * (size_t)stride + gx] =
            frc_pack(slotU[lid], slotV[lid], slotU[lid + 8], slotV[lid + 8]);
}
