// What the three interpolation kernels share: the blend of the two
// compensated sides, the fallback and static gains, and the output words.

#define FRC_LINEAR (QOR_NORMALIZED | QOR_CLAMP_TO_EDGE | QOR_LINEAR)
#define FRC_NEAREST (QOR_CLAMP_TO_EDGE | QOR_NEAREST)

// One side's compensated luma of the item's four pixels, where pixels 0 and 2
// landed (normalised) and how far inside the picture the farthest one is.
typedef struct {
    float4 y;
    float q0x, q0y, q2x, q2y;
    float edge;
} frc_side;

static inline __attribute__((always_inline)) float frc_alpha(float b, float olderSide, float newerSide) {
    return ((255.0f - b) * olderSide + b * newerSide) / 255.0f;
}

static inline __attribute__((always_inline)) float4 frc_alpha4(float4 b, float4 olderSide, float4 newerSide) {
    return (float4)(frc_alpha(b.x, olderSide.x, newerSide.x), frc_alpha(b.y, olderSide.y, newerSide.y),
                    frc_alpha(b.z, olderSide.z, newerSide.z), frc_alpha(b.w, olderSide.w, newerSide.w));
}

static inline __attribute__((always_inline)) float4 frc_between(float4 v, float4 a, float4 b) {
    return clamp(v, fmin(a, b), fmax(a, b));
}

static inline __attribute__((always_inline)) float2 frc_between2(float2 v, float2 a, float2 b) {
    return clamp(v, fmin(a, b), fmax(a, b));
}

// The side's chroma pair: at q0 on even rows, at q2 on odd rows.
static inline __attribute__((always_inline)) float2 frc_side_uv(qor_desc uv, frc_side r, bool odd, float sx,
                                                                float sy) {
    const float2 at =
        odd ? (float2)(r.q2x + 0.5f * sx, r.q2y - 0.5f * sy) : (float2)(r.q0x + 0.5f * sx, r.q0y + 0.5f * sy);
    return qor_read_rg_un8_d(uv, FRC_LINEAR, at) * 255.0f;
}

// The item's place in the pictures and what does not depend on the vectors.
typedef struct {
    int gx, gy;
    bool odd;
    float sx, sy, px, py;
    float c, b, fb;
} frc_item;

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
    it.c = c;
    it.b = qor_floor(255.0f * c + 0.5f);
    it.fb = fallbackScd[1] == 2u ? 255.0f : (float)fallbackScd[0];
    return it;
}

// Steps after the compensation: the edge swap, the optional history clamp,
// the blend, the gains and the luma word; the chroma pair goes to the slot.
static inline __attribute__((always_inline)) uint frc_output(
    frc_item it, frc_side older, frc_side newer, qor_desc pPrevUV, qor_desc pNextUV, bool history, frc_side ho,
    frc_side hn, qor_desc pPrevBuffer, qor_desc pNextBuffer, __global const uchar* pStaticGainMask, int useStatic,
    int drawDebugSquare, __local float* slotU, __local float* slotV) {
    const float c = it.c;
    const uint olderWord = qor_readi_r_u32_d(pPrevBuffer, FRC_NEAREST, (int2)(it.gx, it.gy));
    const uint newerWord = qor_readi_r_u32_d(pNextBuffer, FRC_NEAREST, (int2)(it.gx, it.gy));
    const float4 olderPlain = (float4)(tovek_unpack0(olderWord), tovek_unpack1(olderWord), tovek_unpack2(olderWord),
                                       tovek_unpack3(olderWord));
    const float4 newerPlain = (float4)(tovek_unpack0(newerWord), tovek_unpack1(newerWord), tovek_unpack2(newerWord),
                                       tovek_unpack3(newerWord));
    const float4 lin = olderPlain * (1.0f - c) + newerPlain * c;

    float2 olderUV = frc_side_uv(pPrevUV, older, it.odd, it.sx, it.sy);
    float2 newerUV = frc_side_uv(pNextUV, newer, it.odd, it.sx, it.sy);
    const float2 plainAt = it.odd ? (float2)(it.px + 2.5f * it.sx, it.py - 0.5f * it.sy)
                                  : (float2)(it.px + 0.5f * it.sx, it.py + 0.5f * it.sy);
    const float2 staticUV = qor_read_rg_un8_d(pPrevUV, FRC_LINEAR, plainAt) * 255.0f * (1.0f - c) +
                            qor_read_rg_un8_d(pNextUV, FRC_LINEAR, plainAt) * 255.0f * c;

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
    float2 oUV = olderUV, nUV = newerUV;
    if (history) {
        o = frc_between(ho.y, older.y, newer.y);
        n = frc_between(hn.y, older.y, newer.y);
        oUV = frc_between2(frc_side_uv(pPrevUV, ho, it.odd, it.sx, it.sy), olderUV, newerUV);
        nUV = frc_between2(frc_side_uv(pNextUV, hn, it.odd, it.sx, it.sy), olderUV, newerUV);
    }
    const float4 blended = frc_alpha4((float4)(it.b), o, n);
    const float2 blendedUV = (float2)(frc_alpha(it.b, oUV.x, nUV.x), frc_alpha(it.b, oUV.y, nUV.y));

    float4 g = (float4)(it.fb);
    if (useStatic) {
        const qor_desc gain = qor_load_desc(pStaticGainMask);
        g += (float4)(qor_read_r_un8_d(gain, FRC_LINEAR, (float2)(it.px, it.py)),
                      qor_read_r_un8_d(gain, FRC_LINEAR, (float2)(it.px + it.sx, it.py)),
                      qor_read_r_un8_d(gain, FRC_LINEAR, (float2)(it.px + 2.0f * it.sx, it.py)),
                      qor_read_r_un8_d(gain, FRC_LINEAR, (float2)(it.px + 3.0f * it.sx, it.py))) *
             255.0f;
    }
    g = fmin(g, (float4)(255.0f));
    const float gUV = it.odd ? g.z : g.x;
    const int lid = (int)(get_local_id(1) * 8 + get_local_id(0));
    slotU[lid] = frc_alpha(gUV, blendedUV.x, staticUV.x);
    slotV[lid] = frc_alpha(gUV, blendedUV.y, staticUV.y);
    if (drawDebugSquare && it.gx < 4 && it.gy < 16) return ((it.gx + it.gy / 4) & 1) ? 0u : 0xFFFFFFFFu;
    return tovek_pack(frc_alpha4(g, blended, lin));
}

// Every chroma slot of the group starts at 128.
static inline __attribute__((always_inline)) void frc_clear_slots(__local float* slotU, __local float* slotV) {
    const int lid = (int)(get_local_id(1) * 8 + get_local_id(0));
    slotU[lid] = 128.0f;
    slotV[lid] = 128.0f;
    barrier(CLK_LOCAL_MEM_FENCE);
}

// After every item of the group made its pair: the items of an even row write
// the chroma word of their own pair and that of the item below.
static inline __attribute__((always_inline)) void frc_store_chroma(bool inside, int gx, int gy,
                                                                   __global uint* pOutputUV, int offset, int stride,
                                                                   __local const float* slotU,
                                                                   __local const float* slotV) {
    barrier(CLK_LOCAL_MEM_FENCE);
    const int lid = (int)(get_local_id(1) * 8 + get_local_id(0));
    if (inside && (gy & 1) == 0)
        pOutputUV[offset + (size_t)(gy / 2) * (size_t)stride + gx] =
            tovek_pack((float4)(slotU[lid], slotV[lid], slotU[lid + 8], slotV[lid + 8]));
}
