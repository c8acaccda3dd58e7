// What the three interpolation kernels share: the blend of the two
// compensated sides, the fallback and static gains, and the output words, an
// item's four pixels as the lanes of short vectors (frcvi_lanes.cl).

#define FRC_LINEAR (QOR_NORMALIZED | QOR_CLAMP_TO_EDGE | QOR_LINEAR)
#define FRC_NEAREST (QOR_CLAMP_TO_EDGE | QOR_NEAREST)

// One side's compensated luma of the item's four pixels, where pixels 0 and 2
// landed (normalised) and how far inside the picture the farthest one is.
typedef struct {
    float4 y;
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

static inline __attribute__((always_inline)) float4 frc_alpha(float4 b, float4 olderSide, float4 newerSide) {
    return frc_div255_4((255.0f - b) * olderSide + b * newerSide);
}

static inline __attribute__((always_inline)) float4 frc_between(float4 v, float4 a, float4 b) {
    return clamp(v, fmin(a, b), fmax(a, b));
}

// The (U, V) texels at six places (texel column i, row j, both clamped; lanes
// 0-5) of two chroma planes, even lanes from a, odd lanes from b; lanes 6 and 7
// repeat lanes 4 and 5 unread.
static inline __attribute__((always_inline)) ushort8 frc_pairs(qor_desc pa, qor_desc pb, int8 i, int8 j) {
    const int8 at = j * (int8)((int2)(pa.pitch, pb.pitch), (int2)(pa.pitch, pb.pitch), (int2)(pa.pitch, pb.pitch),
                               (int2)(pa.pitch, pb.pitch)) +
                    2 * i;
    __global const uchar *a = pa.rows, *b = pb.rows;
    const ushort2 plain = (ushort2)(*(__global const ushort*)(a + at.s4), *(__global const ushort*)(b + at.s5));
    return (ushort8)(*(__global const ushort*)(a + at.s0), *(__global const ushort*)(b + at.s1),
                     *(__global const ushort*)(a + at.s2), *(__global const ushort*)(b + at.s3), plain, plain);
}

// Chroma pairs of linear reads at six places (x, y; lanes 0-5), even lanes of
// plane a, odd lanes of plane b: U (0 to 255) returned, V in *v; as the
// prelude's read gives them. Lanes 6 and 7 repeat lanes 4 and 5.
static inline __attribute__((always_inline)) float8 frc_read_uv(qor_desc pa, qor_desc pb, float8 x, float8 y,
                                                                float8* v) {
    float8 a, b;
    int8 i1, j1;
    const int2 widths = (int2)(qor_width_rg_un8_d(pa), qor_width_rg_un8_d(pb));
    const int2 heights = (int2)(pa.height, pb.height);
    const int8 i0 = frc_index_8(x, (int8)(widths, widths, widths, widths), &a, &i1);
    const int8 j0 = frc_index_8(y, (int8)(heights, heights, heights, heights), &b, &j1);
    const ushort8 t00 = frc_pairs(pa, pb, i0, j0), t10 = frc_pairs(pa, pb, i1, j0);
    const ushort8 t01 = frc_pairs(pa, pb, i0, j1), t11 = frc_pairs(pa, pb, i1, j1);
    *v = frc_blend_8(a, b, frc_div255_8(convert_float8(t00 >> (ushort)8)), frc_div255_8(convert_float8(t10 >> (ushort)8)),
                     frc_div255_8(convert_float8(t01 >> (ushort)8)), frc_div255_8(convert_float8(t11 >> (ushort)8))) *
         255.0f;
    return frc_blend_8(a, b, frc_div255_8(convert_float8(t00 & (ushort)0xFF)), frc_div255_8(convert_float8(t10 & (ushort)0xFF)),
                       frc_div255_8(convert_float8(t01 & (ushort)0xFF)), frc_div255_8(convert_float8(t11 & (ushort)0xFF))) *
           255.0f;
}

// Where a side's chroma is read: by its pixel 2 on odd rows, else pixel 0.
static inline __attribute__((always_inline)) float frc_uv_x(frc_side r, bool odd, float sx) {
    return odd ? r.q2x + 0.5f * sx : r.q0x + 0.5f * sx;
}

static inline __attribute__((always_inline)) float frc_uv_y(frc_side r, bool odd, float sy) {
    return odd ? r.q2y - 0.5f * sy : r.q0y + 0.5f * sy;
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

// The gains of the item's four pixels: the static gain's linear reads, if
// used, plus the fallback's, at most 255.
static inline __attribute__((always_inline)) float4 frc_gains(qor_desc gain, frc_item it, int useStatic) {
    if (!useStatic) return fmin(0.0f + it.fb, 255.0f);
    float4 a, b;
    int4 i1, j1;
    const int4 i0 = frc_index_4(it.px + (float4)(0.0f, 1.0f, 2.0f, 3.0f) * it.sx, qor_width_r_un8_d(gain), &a, &i1);
    const int4 j0 = frc_index_4(it.py, gain.height, &b, &j1);
    // Where the gain has half the picture's columns (as its level has) the four
    // pixels read columns i, i + 1, i + 1, i + 2 and the next of each: the two
    // rows' four bytes from i are converted once. Elsewhere each place is read.
    const int4 steps = (int4)(0, 1, 1, 2);
    if (frc_all_4((i0 == i0.s0 + steps) & (i1 == i0.s0 + 1 + steps))) {
        const float4 r0 = frc_div255_4(convert_float4(vload4(0, qor__row_d(gain, j0.s0) + i0.s0)));
        const float4 r1 = frc_div255_4(convert_float4(vload4(0, qor__row_d(gain, j1.s0) + i0.s0)));
        return fmin(frc_blend_4(a, b, r0.s0112, r0.s1223, r1.s0112, r1.s1223) * 255.0f + it.fb, 255.0f);
    }
    const float4 t00 = frc_div255_4(convert_float4(frc_bytes(gain, i0, j0)));
    const float4 t10 = frc_div255_4(convert_float4(frc_bytes(gain, i1, j0)));
    const float4 t01 = frc_div255_4(convert_float4(frc_bytes(gain, i0, j1)));
    const float4 t11 = frc_div255_4(convert_float4(frc_bytes(gain, i1, j1)));
    return fmin(frc_blend_4(a, b, t00, t10, t01, t11) * 255.0f + it.fb, 255.0f);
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
    const float4 lin = convert_float4(as_uchar4(ow)) * (1.0f - c) + convert_float4(as_uchar4(nw)) * c;

    // The chroma at the landing places of the four sides (older, newer and
    // their history fields; lanes 0-3), and the plain chroma of both
    // references (lanes 4-5; 6-7 repeat them).
    const float plainX = it.odd ? it.px + 2.5f * it.sx : it.px + 0.5f * it.sx;
    const float plainY = it.odd ? it.py - 0.5f * it.sy : it.py + 0.5f * it.sy;
    float8 v;
    const float8 u = frc_read_uv(
        pPrevUV, pNextUV,
        (float8)(frc_uv_x(older, it.odd, it.sx), frc_uv_x(newer, it.odd, it.sx), frc_uv_x(ho, it.odd, it.sx),
                 frc_uv_x(hn, it.odd, it.sx), plainX, plainX, plainX, plainX),
        (float8)(frc_uv_y(older, it.odd, it.sy), frc_uv_y(newer, it.odd, it.sy), frc_uv_y(ho, it.odd, it.sy),
                 frc_uv_y(hn, it.odd, it.sy), plainY, plainY, plainY, plainY),
        &v);
    // (U, V) of the older side, of the newer side.
    float2 olderUV = (float2)(u.s0, v.s0), newerUV = (float2)(u.s1, v.s1);
    const float2 staticUV = (float2)(u.s4, v.s4) * (1.0f - c) + (float2)(u.s5, v.s5) * c;

    if (older.edge < 0.0f || newer.edge < 0.0f) {
        if (older.edge < newer.edge) {
            older.y = newer.y;
            olderUV = newerUV;
        } else {
            newer.y = older.y;
            newerUV = olderUV;
        }
    }
    float4 o = older.y, n = newer.y;
    // (U, V, U, V) of the two sides as the blend takes them.
    float4 uv = (float4)(olderUV, newerUV);
    if (history) {
        o = frc_between(ho.y, older.y, newer.y);
        n = frc_between(hn.y, older.y, newer.y);
        uv = frc_between((float4)(u.s2, v.s2, u.s3, v.s3), (float4)(olderUV, olderUV),
                         (float4)(newerUV, newerUV));
    }
    const float4 g = frc_gains(qor_load_desc(pStaticGainMask), it, useStatic);
    const float gUV = it.odd ? g.s2 : g.s0;
    const float2 slot = frc_alpha(gUV, frc_alpha(it.b, uv, uv.s2301), (float4)(staticUV, staticUV)).s01;
    const int lid = (int)(get_local_id(1) * 8 + get_local_id(0));
    slotU[lid] = slot.s0;
    slotV[lid] = slot.s1;
    if (drawDebugSquare && it.gx < 4 && it.gy < 16) return ((it.gx + it.gy / 4) & 1) ? 0u : 0xFFFFFFFFu;
    // Rounded towards zero and saturated to bytes, pixel 0 in byte 0.
    return as_uint(convert_uchar4_sat(frc_alpha(g, frc_alpha(it.b, o, n), lin)));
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
            as_uint(convert_uchar4_sat((float4)(slotU[lid], slotV[lid], slotU[lid + 8], slotV[lid + 8])));
}
