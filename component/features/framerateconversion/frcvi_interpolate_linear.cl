// FRCVI_MCInterpolateLinear: the motion-compensated picture at temporal place
// c between the older and the newer reference, four luma pixels per work item
// (groups of 8 x 8 items), with filtered reads of the pictures and of the
// prepared vector fields (two channels, signed 16-bit normalised).

// Where the item's four pixels fall in a field of width x height texels: the
// columns and weights of the four, the rows and weight of their row.
typedef struct {
    int width, height;
    int4 i0, i1;
    float4 a;
    int j0, j1;
    float b;
} frc_field_place;

static inline __attribute__((always_inline)) frc_field_place frc_place(int width, int height, float y, float4 c) {
    frc_field_place p;
    p.width = width;
    p.height = height;
    p.i0 = frc_index_4(c, width, &p.a, &p.i1);
    p.j0 = qor__linear_index(y, height, FRC_LINEAR, &p.b, &p.j1);
    return p;
}

// The field's vectors at the four places: x in lanes 0-3, y in lanes 4-7.
// Where all four fall between the same two columns (a field's texel covers
// several pixels), the four texels are read and converted once; elsewhere
// each place is read on its own. The place is that of a field of the same
// size, or the field's own.
static inline __attribute__((always_inline)) float8 frc_field_row(qor_desc field, frc_field_place shared, float y,
                                                                  float4 c) {
    const int width = qor_width_rg_sn16_d(field);
    frc_field_place p = shared;
    if (width != shared.width || field.height != shared.height) p = frc_place(width, field.height, y, c);
    if (p.i0.s0 != p.i0.s3 || p.i1.s0 != p.i1.s3) {
        const float2 v0 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c.s0, y));
        const float2 v1 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c.s1, y));
        const float2 v2 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c.s2, y));
        const float2 v3 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c.s3, y));
        return (float8)(v0.x, v1.x, v2.x, v3.x, v0.y, v1.y, v2.y, v3.y);
    }
    __global const short* row0 = (__global const short*)qor__row_d(field, p.j0);
    __global const short* row1 = (__global const short*)qor__row_d(field, p.j1);
    // x and y of the texels (i0, j0), (i1, j0), (i0, j1), (i1, j1).
    const float8 t = frc_sn16_8(convert_float8((short8)(vload2(p.i0.s0, row0), vload2(p.i1.s0, row0), vload2(p.i0.s0, row1),
                                                      vload2(p.i1.s0, row1))));
    return frc_blend_8((float8)(p.a, p.a), p.b, (float8)((float4)t.s0, (float4)t.s1), (float8)((float4)t.s2, (float4)t.s3),
                       (float8)((float4)t.s4, (float4)t.s5), (float8)((float4)t.s6, (float4)t.s7));
}

// x and y of a field's texels (i0, j0), (i1, j0), (i0, j1), (i1, j1); where
// i1 follows i0, each row's two texels come from one 8-byte load.
static inline __attribute__((always_inline)) short8 frc_texels(qor_desc field, int j0, int j1, int i0, int i1) {
    __global const short* r0 = (__global const short*)qor__row_d(field, j0);
    __global const short* r1 = (__global const short*)qor__row_d(field, j1);
    if (i1 == i0 + 1) return (short8)(vload4(0, r0 + 2 * i0), vload4(0, r1 + 2 * i0));
    return (short8)(vload2(i0, r0), vload2(i1, r0), vload2(i0, r1), vload2(i1, r1));
}

// Channel c of one texel of the four fields (lanes c, c + 8 of ab and of cd),
// each repeated over the field's four lanes: one shuffle.
#define FRC_TEXEL(ab, cd, c) \
    __builtin_shufflevector(ab, cd, c, c, c, c, c + 8, c + 8, c + 8, c + 8, c + 16, c + 16, c + 16, c + 16, c + 24, \
                            c + 24, c + 24, c + 24)

// The four fields' vectors at the item's four places: x in *vx, y in *vy,
// lanes 4f to 4f + 3 of field ff. Where every field has the place's size and
// the four places lie between the same two columns, the four fields' texels
// are converted at once; elsewhere each field is read as frc_field_row reads it.
static inline __attribute__((always_inline)) void frc_field_rows_4(qor_desc f0, qor_desc f1, qor_desc f2, qor_desc f3,
                                                                   frc_field_place p, float y, float4 c, float16* vx,
                                                                   float16* vy) {
    const int4 w = (int4)(qor_width_rg_sn16_d(f0), qor_width_rg_sn16_d(f1), qor_width_rg_sn16_d(f2),
                          qor_width_rg_sn16_d(f3));
    const int4 h = (int4)(f0.height, f1.height, f2.height, f3.height);
    if (!frc_all_4((w == p.width) & (h == p.height)) || p.i0.s0 != p.i0.s3 || p.i1.s0 != p.i1.s3) {
        const float8 v0 = frc_field_row(f0, p, y, c), v1 = frc_field_row(f1, p, y, c);
        const float8 v2 = frc_field_row(f2, p, y, c), v3 = frc_field_row(f3, p, y, c);
        *vx = (float16)(v0.lo, v1.lo, v2.lo, v3.lo);
        *vy = (float16)(v0.hi, v1.hi, v2.hi, v3.hi);
        return;
    }
    const int i0 = p.i0.s0, i1 = p.i1.s0;
    const short16 sab = (short16)(frc_texels(f0, p.j0, p.j1, i0, i1), frc_texels(f1, p.j0, p.j1, i0, i1));
    const short16 scd = (short16)(frc_texels(f2, p.j0, p.j1, i0, i1), frc_texels(f3, p.j0, p.j1, i0, i1));
    const float16 ab = frc_sn16_16(convert_float16(sab)), cd = frc_sn16_16(convert_float16(scd));
    const float16 a = (float16)(p.a, p.a, p.a, p.a);
    *vx = frc_blend_16(a, p.b, FRC_TEXEL(ab, cd, 0), FRC_TEXEL(ab, cd, 2), FRC_TEXEL(ab, cd, 4), FRC_TEXEL(ab, cd, 6));
    *vy = frc_blend_16(a, p.b, FRC_TEXEL(ab, cd, 1), FRC_TEXEL(ab, cd, 3), FRC_TEXEL(ab, cd, 5), FRC_TEXEL(ab, cd, 7));
}

// The four pixels' normalised horizontal places.
static inline __attribute__((always_inline)) float4 frc_xs(frc_item it) {
    return it.px + (float4)(0.0f, 1.0f, 2.0f, 3.0f) * it.sx;
}

// Lanes 0-3 of a's row, lanes 4-7 of b's, as 0 to 1: bytes 0-3 in *lo, bytes
// 1-4 in *hi, each row read by one 4-byte load and one byte.
static inline __attribute__((always_inline)) void frc_row_bytes(__global const uchar* a, __global const uchar* b,
                                                                float8* lo, float8* hi) {
    const uchar8 l = (uchar8)(vload4(0, a), vload4(0, b));
    *lo = frc_div255_8(convert_float8(l));
    *hi = frc_div255_8(convert_float8((uchar8)(l.s123, a[4], l.s567, b[4])));
}

// The luma (0 to 255) of two sides at their four landing places each (lanes
// 0-3 in picture a, 4-7 in picture b), as linear reads give it. Where each
// side's four lie between the same two rows in consecutive columns, the rows'
// five bytes are converted once; elsewhere each place is read on its own.
static inline __attribute__((always_inline)) float8 frc_luma_rows(qor_desc pa, qor_desc pb, float8 qx, float8 qy) {
    float8 a, b;
    int8 i1, j1;
    const int8 i0 = frc_index_8(qx, (int8)((int4)qor_width_r_un8_d(pa), (int4)qor_width_r_un8_d(pb)), &a, &i1);
    const int8 j0 = frc_index_8(qy, (int8)((int4)pa.height, (int4)pb.height), &b, &j1);
    if (!frc_in_row(i0.lo, i1.lo, j0.lo, j1.lo) || !frc_in_row(i0.hi, i1.hi, j0.hi, j1.hi))
        return (float8)(qor_read_r_un8_d(pa, FRC_LINEAR, (float2)(qx.s0, qy.s0)),
                        qor_read_r_un8_d(pa, FRC_LINEAR, (float2)(qx.s1, qy.s1)),
                        qor_read_r_un8_d(pa, FRC_LINEAR, (float2)(qx.s2, qy.s2)),
                        qor_read_r_un8_d(pa, FRC_LINEAR, (float2)(qx.s3, qy.s3)),
                        qor_read_r_un8_d(pb, FRC_LINEAR, (float2)(qx.s4, qy.s4)),
                        qor_read_r_un8_d(pb, FRC_LINEAR, (float2)(qx.s5, qy.s5)),
                        qor_read_r_un8_d(pb, FRC_LINEAR, (float2)(qx.s6, qy.s6)),
                        qor_read_r_un8_d(pb, FRC_LINEAR, (float2)(qx.s7, qy.s7))) *
               255.0f;
    __global const uchar* a0 = qor__row_d(pa, j0.s0) + i0.s0;
    __global const uchar* a1 = qor__row_d(pa, j1.s0) + i0.s0;
    __global const uchar* b0 = qor__row_d(pb, j0.s4) + i0.s4;
    __global const uchar* b1 = qor__row_d(pb, j1.s4) + i0.s4;
    float8 t00, t10, t01, t11;
    frc_row_bytes(a0, b0, &t00, &t10);
    frc_row_bytes(a1, b1, &t01, &t11);
    return frc_blend_8(a, b, t00, t10, t01, t11) * 255.0f;
}

// Where the item's four pixels fall in a field of width x height texels.
static inline __attribute__((always_inline)) frc_field_place frc_item_place(frc_item it, int width, int height,
                                                                            float coefW, float coefH) {
    return frc_place(width, height, coefH * it.py, coefW * frc_xs(it));
}

// How far (normalised) the farthest of four samples lies inside the picture's
// 2-pixel margin.
static inline __attribute__((always_inline)) float frc_margin(float4 m) {
    return fmin(fmin(fmin(m.s0, m.s1), m.s2), m.s3);
}

// The luma of four sides (lanes 4s to 4s + 3 in picture ps), as frc_luma_rows
// gives it; where every side's four lie between the same two rows in
// consecutive columns, the rows' five bytes of all four are converted at once.
static inline __attribute__((always_inline)) float16 frc_luma_rows_4(qor_desc p0, qor_desc p1, qor_desc p2,
                                                                      qor_desc p3, float16 qx, float16 qy) {
    float16 a, b;
    int16 i1, j1;
    const int4 w = (int4)(qor_width_r_un8_d(p0), qor_width_r_un8_d(p1), qor_width_r_un8_d(p2), qor_width_r_un8_d(p3));
    const int4 h = (int4)(p0.height, p1.height, p2.height, p3.height);
    const int16 i0 = frc_index_16(qx, (int16)((int4)w.s0, (int4)w.s1, (int4)w.s2, (int4)w.s3), &a, &i1);
    const int16 j0 = frc_index_16(qy, (int16)((int4)h.s0, (int4)h.s1, (int4)h.s2, (int4)h.s3), &b, &j1);
    if (!frc_in_rows_4(i0, i1, j0, j1))
        return (float16)(frc_luma_rows(p0, p1, qx.lo, qy.lo), frc_luma_rows(p2, p3, qx.hi, qy.hi));
    return frc_rows_read_4(p0, p1, p2, p3, i0, j0, j1, a, b);
}

// One side's results from its four lanes of the landing places, luma and margins.
static inline __attribute__((always_inline)) frc_side frc_side_of(float4 qx, float4 qy, float4 y, float4 m) {
    frc_side r;
    r.y = y, r.q0x = qx.s0, r.q0y = qy.s0, r.q2x = qx.s2, r.q2y = qy.s2, r.edge = frc_margin(m);
    return r;
}

// Four sides at once (lanes 4s to 4s + 3 side s): picture ps along field fs at
// scale scale.ss.
static inline __attribute__((always_inline)) void frc_compensate(frc_item it, frc_field_place place, float coefW,
                                                                 float coefH, qor_desc p0, qor_desc f0, qor_desc p1,
                                                                 qor_desc f1, qor_desc p2, qor_desc f2, qor_desc p3,
                                                                 qor_desc f3, float4 scale, frc_side* r0,
                                                                 frc_side* r1, frc_side* r2, frc_side* r3) {
    const float4 xs = frc_xs(it);
    const float y = coefH * it.py;
    float16 vx, vy;
    frc_field_rows_4(f0, f1, f2, f3, place, y, coefW * xs, &vx, &vy);
    const float16 s = (float16)((float4)scale.s0, (float4)scale.s1, (float4)scale.s2, (float4)scale.s3);
    const float16 qx = (float16)(xs, xs, xs, xs) + vx * s * it.sx;
    const float16 qy = it.py + vy * s * it.sy;
    const float16 y16 = frc_luma_rows_4(p0, p1, p2, p3, qx, qy);
    const float16 m = fmin(fmin(qx - 2.0f * it.sx, 1.0f - 2.0f * it.sx - qx), fmin(qy - 2.0f * it.sy, 1.0f - 2.0f * it.sy - qy));
    *r0 = frc_side_of(qx.lo.lo, qy.lo.lo, y16.lo.lo, m.lo.lo);
    *r1 = frc_side_of(qx.lo.hi, qy.lo.hi, y16.lo.hi, m.lo.hi);
    *r2 = frc_side_of(qx.hi.lo, qy.hi.lo, y16.hi.lo, m.hi.lo);
    *r3 = frc_side_of(qx.hi.hi, qy.hi.hi, y16.hi.hi, m.hi.hi);
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void FRCVI_MCInterpolateLinear(__global const uchar* pNext, __global const uchar* pPrev,
                               __global const uchar* pNextUV, __global const uchar* pPrevUV,
                               __global const uchar* pMotionVectorForward, __global const uchar* pMotionVectorBack,
                               __global const uchar* pMotionVectorNext, __global const uchar* pMotionVectorPrev,
                               __global const uchar* pStaticGainMask, __global const uchar* pNextBuffer,
                               __global const uchar* pPrevBuffer, __global uint* pOutput, __global uint* pOutputUV,
                               int widthOutInInt, int heightOut, int offsetOutYInInt, int offsetOutUVInInt,
                               int strideOutYInInt, int strideOutUVInInt, float interpolationCoefficient,
                               float motionFieldWidthCoef, float motionFieldHeightCoef, int useHistory,
                               int useStatic, int drawDebugSquare, __global const uint* fallbackScd) {
    __local float slotU[64], slotV[64];
    frc_clear_slots(slotU, slotV);
    const int gx = (int)get_global_id(0), gy = (int)get_global_id(1);
    const bool inside = gx < widthOutInInt && gy < heightOut;
    if (inside) {
        const frc_item it = frc_item_at(pPrev, gx, gy, interpolationCoefficient, fallbackScd);
        const float olderScale = 256.0f * it.c, newerScale = 256.0f * (1.0f - it.c);
        const float cw = motionFieldWidthCoef, ch = motionFieldHeightCoef;
        const qor_desc prev = qor_load_desc(pPrev), next = qor_load_desc(pNext);
        const qor_desc forward = qor_load_desc(pMotionVectorForward);
        const frc_field_place place = frc_item_place(it, qor_width_rg_sn16_d(forward), forward.height, cw, ch);
        // Without history its two sides repeat the newer and the older side.
        const bool history = useHistory && fallbackScd[1] == 0u;
        const qor_desc back = qor_load_desc(pMotionVectorBack);
        frc_side older, newer, hn, ho;
        frc_compensate(it, place, cw, ch, prev, forward, next, back, next,
                       history ? qor_load_desc(pMotionVectorNext) : back, prev,
                       history ? qor_load_desc(pMotionVectorPrev) : forward,
                       (float4)(olderScale, newerScale, newerScale, olderScale), &older, &newer, &hn, &ho);
        pOutput[offsetOutYInInt + (size_t)gy * (size_t)strideOutYInInt + gx] =
            frc_output(it, older, newer, qor_load_desc(pPrevUV), qor_load_desc(pNextUV), history, ho, hn,
                       qor_load_desc(pPrevBuffer), qor_load_desc(pNextBuffer), pStaticGainMask, useStatic,
                       drawDebugSquare, slotU, slotV);
    }
    frc_store_chroma(inside, gx, gy, qor_load_desc(pPrevUV), pOutputUV, offsetOutUVInInt, strideOutUVInInt, slotU, slotV);
}
