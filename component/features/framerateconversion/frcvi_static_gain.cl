// FRCVI_CalculateStaticGain: one work item per word (four pixels, the lanes of
// its vectors) of the blurred low-resolution luma; groups of 8 x 8 items cover
// 32 x 8 pixels.
// Updates the recursive static history and writes the static gain: 255 on
// static pixels, else how much better a compensated match is than the
// temporal difference.

#define SG_NEAREST (QOR_CLAMP_TO_EDGE | QOR_NEAREST)

static inline __attribute__((always_inline)) int sg_byte(uint w, int k) { return (int)((w >> (8 * k)) & 0xFFu); }

// Pixel (x, y) of an 8-bit plane seen as words, clamped to its width in pixels.
static inline __attribute__((always_inline)) int sg_pixel(qor_desc d, int widthPixels, int x, int y) {
    const int cx = clamp(x, 0, widthPixels - 1);
    return sg_byte(qor_readi_r_u32_d(d, SG_NEAREST, (int2)(cx >> 2, y)), cx & 3);
}

// Row y's six pixels from x0 - 1 to x0 + 4 (lanes 0-5), clamped to the width;
// where all six lie inside (inner) they are read as bytes at once.
static inline __attribute__((always_inline)) int8 sg_row(qor_desc d, int widthPixels, int x0, int y, bool inner) {
    if (inner) return convert_int8(vload8(0, qor__row_d(d, y) + x0 - 1));
    return (int8)(sg_pixel(d, widthPixels, x0 - 1, y), sg_pixel(d, widthPixels, x0, y),
                  sg_pixel(d, widthPixels, x0 + 1, y), sg_pixel(d, widthPixels, x0 + 2, y),
                  sg_pixel(d, widthPixels, x0 + 3, y), sg_pixel(d, widthPixels, x0 + 4, y), 0, 0);
}

// The four pixels' history step: the new history bytes (low bit = static)
// from the old ones, the spatial spread and the temporal difference.
static inline __attribute__((always_inline)) int4 sg_history(int4 old, float4 spatial, int4 temporal) {
    const int4 textured = spatial > 1.0f;
    const float4 t1 = select((float4)(0.0f), spatial + 4.0f, textured);
    const float4 t2 = select((float4)(0.0f), spatial + 2.0f, textured);
    const float4 o = __builtin_elementwise_floor(convert_float4(old) * 0.5f);
    const float4 t = convert_float4(temporal);
    const int4 v = convert_int4(fmin(__builtin_elementwise_floor(0.25f * t + 0.75f * o), 125.0f)) * 2;
    const int4 moving = t >= t1;
    const int4 w = select(v, max(v, 24), moving);
    return select(w + 1, w, moving | (__builtin_elementwise_floor(convert_float4(w) * 0.5f) >= t2));
}

// Linear reads at sixteen normalised places, 0 to 255: lanes 0-3 and 8-11 of
// plane a, lanes 4-7 and 12-15 of plane b. Where each four places lie between
// the same two rows in consecutive columns, the rows' five bytes are read at
// once; elsewhere each place is read on its own.
static inline __attribute__((always_inline)) float16 sg_read(qor_desc a, qor_desc b, float16 x, float16 y) {
    float16 wx, wy;
    int16 i1, j1;
    const int wa = qor_width_r_un8_d(a), wb = qor_width_r_un8_d(b);
    const int16 i0 = frc_index_16(x, (int16)((int4)wa, (int4)wb, (int4)wa, (int4)wb), &wx, &i1);
    const int16 j0 = frc_index_16(y, (int16)((int4)a.height, (int4)b.height, (int4)a.height, (int4)b.height), &wy, &j1);
    if (frc_in_rows_4(i0, i1, j0, j1)) return frc_rows_read_4(a, b, a, b, i0, j0, j1, wx, wy);
    const uint16 t00 = (uint16)(frc_bytes(a, i0.lo.lo, j0.lo.lo), frc_bytes(b, i0.lo.hi, j0.lo.hi),
                                frc_bytes(a, i0.hi.lo, j0.hi.lo), frc_bytes(b, i0.hi.hi, j0.hi.hi));
    const uint16 t10 = (uint16)(frc_bytes(a, i1.lo.lo, j0.lo.lo), frc_bytes(b, i1.lo.hi, j0.lo.hi),
                                frc_bytes(a, i1.hi.lo, j0.hi.lo), frc_bytes(b, i1.hi.hi, j0.hi.hi));
    const uint16 t01 = (uint16)(frc_bytes(a, i0.lo.lo, j1.lo.lo), frc_bytes(b, i0.lo.hi, j1.lo.hi),
                                frc_bytes(a, i0.hi.lo, j1.hi.lo), frc_bytes(b, i0.hi.hi, j1.hi.hi));
    const uint16 t11 = (uint16)(frc_bytes(a, i1.lo.lo, j1.lo.lo), frc_bytes(b, i1.lo.hi, j1.lo.hi),
                                frc_bytes(a, i1.hi.lo, j1.hi.lo), frc_bytes(b, i1.hi.hi, j1.hi.hi));
    return frc_blend_16(wx, wy, frc_div255_16(convert_float16(t00)), frc_div255_16(convert_float16(t10)),
                        frc_div255_16(convert_float16(t01)), frc_div255_16(convert_float16(t11))) *
           255.0f;
}

// How much better a compensated match of the four pixels is than their
// temporal difference, 0 to 255: (fx, fy) and (bx, by) the forward and the
// backward vectors, a the step along them.
static inline __attribute__((always_inline)) float4 sg_gain(qor_desc older, qor_desc newer, float4 px, float py,
                                                            float4 fx, float4 fy, float4 bx, float4 by, float a,
                                                            int4 temporal) {
    const float16 r = sg_read(older, newer, (float16)(px + a * fx, px - a * fx, px - a * bx, px + a * bx),
                              (float16)(py + a * fy, py - a * fy, py - a * by, py + a * by));
    const float4 m = fmin(fabs(r.lo.lo - r.lo.hi), fabs(r.hi.lo - r.hi.hi));
    return clamp(255.0f * m / (m + convert_float4(temporal) + 28.0f), 0.0f, 255.0f);
}

// Texel (i, j) of a field of two signed 16-bit channels.
static inline __attribute__((always_inline)) short2 sg_texel(qor_desc d, int i, int j) {
    return vload2(i, (__global const short*)qor__row_d(d, j));
}

// The vectors of fields a and b at the normalised place at, as the prelude's
// linear reads give them: (x, y) of a in lanes 0-1, of b in lanes 2-3.
static inline __attribute__((always_inline)) float4 sg_vectors(qor_desc a, qor_desc b, float2 at) {
    float4 wx, wy;
    int4 i1, j1;
    const int wa = qor_width_rg_sn16_d(a), wb = qor_width_rg_sn16_d(b);
    const int4 i0 = frc_index_4((float4)(at.x), (int4)(wa, wa, wb, wb), &wx, &i1);
    const int4 j0 = frc_index_4((float4)(at.y), (int4)(a.height, a.height, b.height, b.height), &wy, &j1);
    const float4 t00 = convert_float4((short4)(sg_texel(a, i0.s0, j0.s0), sg_texel(b, i0.s2, j0.s2)));
    const float4 t10 = convert_float4((short4)(sg_texel(a, i1.s0, j0.s0), sg_texel(b, i1.s2, j0.s2)));
    const float4 t01 = convert_float4((short4)(sg_texel(a, i0.s0, j1.s0), sg_texel(b, i0.s2, j1.s2)));
    const float4 t11 = convert_float4((short4)(sg_texel(a, i1.s0, j1.s0), sg_texel(b, i1.s2, j1.s2)));
    return frc_blend_4(wx, wy, frc_sn16_4(t00), frc_sn16_4(t10), frc_sn16_4(t01), frc_sn16_4(t11));
}

// Lanes 0 and 1 from slot k of a row of the group's vectors, lanes 2 and 3 from slot k + 1.
static inline __attribute__((always_inline)) float4 sg_slots(__local const float* row, int k) {
    return (float4)(row[k], row[k], row[k + 1], row[k + 1]);
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void FRCVI_CalculateStaticGain(__global const uchar* pPrev, __global const uchar* pNext,
                               __global const uchar* pPrevNorm, __global const uchar* pNextNorm,
                               __global const uchar* pForwardV, __global const uchar* pBackwardV,
                               __global uchar* pStaticMaskHistory, int pitchInBytes, int width, int height,
                               __global uchar* pStaticMaskGain, int pitchGainInBytes, int blockSize,
                               float downscaleRatio) {
    __local float cacheF[2][64];
    __local float cacheB[2][64];
    const int lx = (int)get_local_id(0), ly = (int)get_local_id(1);
    const int gx = (int)get_global_id(0), gy = (int)get_global_id(1);
    const qor_desc older = qor_load_desc(pPrevNorm);
    const qor_desc newer = qor_load_desc(pNextNorm);
    const qor_desc newerWords = qor_load_desc(pNext);
    const qor_desc olderWords = qor_load_desc(pPrev);
    const int lowW = qor_width_r_un8_d(newer), lowH = newer.height;

    // The 4 x 16 vectors of the group's area, at its odd pixel columns and rows.
    {
        const int e = ly * 8 + lx;
        const int k = e % 16, j = e / 16;
        const float pxl = (float)((int)get_group_id(0) * 32 + 2 * k + 1);
        const float pyl = (float)((int)get_group_id(1) * 8 + 2 * j + 1);
        const qor_desc forward = qor_load_desc(pForwardV), backward = qor_load_desc(pBackwardV);
        const int2 field = qor_size_rg_sn16_d(forward);
        const float2 at = (float2)(pxl * downscaleRatio / (float)(field.x * blockSize),
                                   pyl * downscaleRatio / (float)(field.y * blockSize));
        const float4 v = sg_vectors(forward, backward, at);
        cacheF[0][e] = v.s0 * 512.0f / (float)lowW;
        cacheF[1][e] = v.s1 * 512.0f / (float)lowH;
        cacheB[0][e] = v.s2 * 512.0f / (float)lowW;
        cacheB[1][e] = v.s3 * 512.0f / (float)lowH;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (gx >= width || gy >= height) return;

    __global uint* history = (__global uint*)(pStaticMaskHistory + (size_t)gy * (size_t)pitchInBytes);
    __global uint* gain = (__global uint*)(pStaticMaskGain + (size_t)gy * (size_t)pitchGainInBytes);
    const int4 oldBytes = convert_int4(as_uchar4(history[gx]));
    const int4 newerBytes = convert_int4(as_uchar4(qor_readi_r_u32_d(newerWords, SG_NEAREST, (int2)(gx, gy))));
    const int4 olderBytes = convert_int4(as_uchar4(qor_readi_r_u32_d(olderWords, SG_NEAREST, (int2)(gx, gy))));
    const float a = 0.5f / downscaleRatio * 0.5f;
    const float py = ((float)gy + 0.5f) / (float)lowH;
    const int x0 = 4 * gx;
    const bool inner = x0 >= 1 && x0 + 4 <= lowW - 1;
    // The least and greatest of the four pixels' 3 x 3 neighbourhoods.
    int4 lo = (int4)(255), hi = (int4)(0);
    for (int dy = -1; dy <= 1; ++dy) {
        const int8 r = sg_row(newerWords, lowW, x0, clamp(gy + dy, 0, newerWords.height - 1), inner);
        lo = min(lo, min(min(r.s0123, r.s1234), r.s2345));
        hi = max(hi, max(max(r.s0123, r.s1234), r.s2345));
    }
    const int4 temporal = convert_int4(abs(newerBytes - olderBytes));
    const int4 v = sg_history(oldBytes, fmin(convert_float4(hi - lo) * 0.05f, 10.0f), temporal);
    const int slot = (ly / 2) * 16 + 2 * lx;
    const float4 px = (convert_float4(x0 + (int4)(0, 1, 2, 3)) + 0.5f) / (float)lowW;
    const float4 g = sg_gain(older, newer, px, py, sg_slots(cacheF[0], slot), sg_slots(cacheF[1], slot),
                             sg_slots(cacheB[0], slot), sg_slots(cacheB[1], slot), a, temporal);
    const uint4 staticValue = select((uint4)(0u), (uint4)(255u), (v & 1) != 0);
    history[gx] = as_uint(convert_uchar4(v));
    gain[gx] = as_uint(convert_uchar4(max(staticValue, convert_uint4(g))));
}
