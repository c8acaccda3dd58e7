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

// The four pixels' normalised horizontal places.
static inline __attribute__((always_inline)) float4 frc_xs(frc_item it) {
    return it.px + (float4)(0.0f, 1.0f, 2.0f, 3.0f) * it.sx;
}

// Whether four places' linear-filter indices lie between the same two rows in
// consecutive columns (as a smooth field puts them).
static inline __attribute__((always_inline)) bool frc_in_row(int4 i0, int4 i1, int4 j0, int4 j1) {
    const int4 steps = (int4)(0, 1, 2, 3);
    return all(j0 == j0.s0) && all(j1 == j1.s0) && all(i0 == i0.s0 + steps) && all(i1 == i0.s0 + 1 + steps);
}

// Lanes 0-3 of a's row from column i, lanes 4-7 of b's, as 0 to 1.
static inline __attribute__((always_inline)) float8 frc_row_bytes(__global const uchar* a, __global const uchar* b) {
    return frc_div255_8(convert_float8((uchar8)(vload4(0, a), vload4(0, b))));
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
    return frc_blend_8(a, b, frc_row_bytes(a0, b0), frc_row_bytes(a0 + 1, b0 + 1), frc_row_bytes(a1, b1),
                       frc_row_bytes(a1 + 1, b1 + 1)) *
           255.0f;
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

// Two sides at once (lanes 0-3 the first, 4-7 the second): picture a along
// field fa at scale sa, picture b along field fb at scale sb.
static inline __attribute__((always_inline)) void frc_compensate(frc_item it, frc_field_place place, float coefW,
                                                                 float coefH, qor_desc pa, qor_desc fa, float sa,
                                                                 qor_desc pb, qor_desc fb, float sb, frc_side* ra,
                                                                 frc_side* rb) {
    const float4 xs = frc_xs(it);
    const float y = coefH * it.py;
    const float8 va = frc_field_row(fa, place, y, coefW * xs), vb = frc_field_row(fb, place, y, coefW * xs);
    const float8 scale = (float8)((float4)sa, (float4)sb);
    const float8 qx = (float8)(xs, xs) + (float8)(va.lo, vb.lo) * scale * it.sx;
    const float8 qy = it.py + (float8)(va.hi, vb.hi) * scale * it.sy;
    const float8 y8 = frc_luma_rows(pa, pb, qx, qy);
    const float8 m = fmin(fmin(qx - 2.0f * it.sx, 1.0f - 2.0f * it.sx - qx), fmin(qy - 2.0f * it.sy, 1.0f - 2.0f * it.sy - qy));
    ra->y = y8.lo, ra->q0x = qx.s0, ra->q0y = qy.s0, ra->q2x = qx.s2, ra->q2y = qy.s2, ra->edge = frc_margin(m.lo);
    rb->y = y8.hi, rb->q0x = qx.s4, rb->q0y = qy.s4, rb->q2x = qx.s6, rb->q2y = qy.s6, rb->edge = frc_margin(m.hi);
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
        frc_side older, newer;
        frc_compensate(it, place, cw, ch, prev, forward, olderScale, next, qor_load_desc(pMotionVectorBack), newerScale,
                       &older, &newer);
        const bool history = useHistory && fallbackScd[1] == 0u;
        frc_side hn = newer, ho = older;
        if (history)
            frc_compensate(it, place, cw, ch, next, qor_load_desc(pMotionVectorNext), newerScale, prev,
                           qor_load_desc(pMotionVectorPrev), olderScale, &hn, &ho);
        pOutput[offsetOutYInInt + (size_t)gy * (size_t)strideOutYInInt + gx] =
            frc_output(it, older, newer, qor_load_desc(pPrevUV), qor_load_desc(pNextUV), history, ho, hn,
                       qor_load_desc(pPrevBuffer), qor_load_desc(pNextBuffer), pStaticGainMask, useStatic,
                       drawDebugSquare, slotU, slotV);
    }
    frc_store_chroma(inside, gx, gy, qor_load_desc(pPrevUV), pOutputUV, offsetOutUVInInt, strideOutUVInInt, slotU, slotV);
}
