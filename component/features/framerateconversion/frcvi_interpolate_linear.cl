// FRCVI_MCInterpolateLinear: the motion-compensated picture at temporal place
// c between the older and the newer reference, four luma pixels per work item
// (groups of 8 x 8 items), with filtered reads of the pictures and of the
// prepared vector fields (two channels, signed 16-bit normalised).

// x / 32767 for whole numbers x of a short, as frc_div255 does x / 255 (exact
// for all of them), then no less than -1.
static inline __attribute__((always_inline)) float8 frc_sn16(float8 x) {
    const float8 q = x * (1.0f / 32767.0f);
    return fmax(fma(fma(-q, 32767.0f, x), 1.0f / 32767.0f, q), -1.0f);
}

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
    p.i0 = frc_index(c, width, &p.a, &p.i1);
    p.j0 = qor__linear_index(y, height, FRC_LINEAR, &p.b, &p.j1);
    return p;
}

// The field's vectors (x, y) at the four places. Where all four fall between
// the same two columns (a field's texel covers several pixels), the four
// texels are read and converted once; elsewhere each place is read on its
// own. The place is that of a field of the same size, or the field's own.
static inline __attribute__((always_inline)) float4 frc_field_row(qor_desc field, frc_field_place shared, float y,
                                                                  float4 c, float4* vy) {
    const int width = qor_width_rg_sn16_d(field);
    frc_field_place p = shared;
    if (width != shared.width || field.height != shared.height) p = frc_place(width, field.height, y, c);
    if (p.i0.s0 != p.i0.s3 || p.i1.s0 != p.i1.s3) {
        const float2 v0 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c.s0, y));
        const float2 v1 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c.s1, y));
        const float2 v2 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c.s2, y));
        const float2 v3 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c.s3, y));
        *vy = (float4)(v0.y, v1.y, v2.y, v3.y);
        return (float4)(v0.x, v1.x, v2.x, v3.x);
    }
    __global const short* row0 = (__global const short*)qor__row_d(field, p.j0);
    __global const short* row1 = (__global const short*)qor__row_d(field, p.j1);
    // x and y of the texels (i0, j0), (i1, j0), (i0, j1), (i1, j1).
    const float8 t = frc_sn16(convert_float8((short8)(vload2(p.i0.s0, row0), vload2(p.i1.s0, row0), vload2(p.i0.s0, row1),
                                                      vload2(p.i1.s0, row1))));
    const float4 b = p.b;
    *vy = frc_blend(p.a, b, t.s1, t.s3, t.s5, t.s7);
    return frc_blend(p.a, b, t.s0, t.s2, t.s4, t.s6);
}

// The four pixels' normalised horizontal places.
static inline __attribute__((always_inline)) float4 frc_xs(frc_item it) {
    return it.px + (float4)(0.0f, 1.0f, 2.0f, 3.0f) * it.sx;
}

// The luma (0 to 255) at four landing places, as four linear reads give it.
// Where the four lie between the same two rows in consecutive columns, as a
// smooth field puts them, the rows' five bytes are converted once; elsewhere
// each place is read on its own.
static inline __attribute__((always_inline)) float4 frc_luma_row(qor_desc pic, float4 qx, float4 qy) {
    float4 a, b;
    int4 i1, j1;
    const int4 i0 = frc_index(qx, qor_width_r_un8_d(pic), &a, &i1);
    const int4 j0 = frc_index(qy, pic.height, &b, &j1);
    const int4 steps = (int4)(0, 1, 2, 3);
    if (any(j0 != j0.s0) || any(j1 != j1.s0) || any(i0 != i0.s0 + steps) || any(i1 != i0.s0 + 1 + steps))
        return (float4)(qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx.s0, qy.s0)),
                        qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx.s1, qy.s1)),
                        qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx.s2, qy.s2)),
                        qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx.s3, qy.s3))) *
               255.0f;
    __global const uchar* row0 = qor__row_d(pic, j0.s0) + i0.s0;
    __global const uchar* row1 = qor__row_d(pic, j1.s0) + i0.s0;
    const float4 t0 = frc_div255(convert_float4(vload4(0, row0))), t1 = frc_div255(convert_float4(vload4(0, row0 + 1)));
    const float4 u0 = frc_div255(convert_float4(vload4(0, row1))), u1 = frc_div255(convert_float4(vload4(0, row1 + 1)));
    return frc_blend(a, b, t0, t1, u0, u1) * 255.0f;
}

// Where the item's four pixels fall in a field of width x height texels.
static inline __attribute__((always_inline)) frc_field_place frc_item_place(frc_item it, int width, int height,
                                                                            float coefW, float coefH) {
    return frc_place(width, height, coefH * it.py, coefW * frc_xs(it));
}

// How far (normalised) the farthest of four samples lies inside the picture's
// 2-pixel margin.
static inline __attribute__((always_inline)) float frc_margins(frc_item it, float4 qx, float4 qy) {
    const float4 m = fmin(fmin(qx - 2.0f * it.sx, 1.0f - 2.0f * it.sx - qx), fmin(qy - 2.0f * it.sy, 1.0f - 2.0f * it.sy - qy));
    return fmin(fmin(fmin(m.s0, m.s1), m.s2), m.s3);
}

static inline __attribute__((always_inline)) frc_side frc_compensate(frc_item it, qor_desc pic, qor_desc field,
                                                                     frc_field_place place, float scale, float coefW,
                                                                     float coefH) {
    frc_side r;
    const float4 xs = frc_xs(it);
    float4 vy;
    const float4 vx = frc_field_row(field, place, coefH * it.py, coefW * xs, &vy);
    const float4 qx = xs + vx * scale * it.sx;
    const float4 qy = it.py + vy * scale * it.sy;
    r.y = frc_luma_row(pic, qx, qy);
    r.q0x = qx.s0, r.q0y = qy.s0, r.q2x = qx.s2, r.q2y = qy.s2;
    r.edge = frc_margins(it, qx, qy);
    return r;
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
        const frc_side older = frc_compensate(it, prev, forward, place, olderScale, cw, ch);
        const frc_side newer = frc_compensate(it, next, qor_load_desc(pMotionVectorBack), place, newerScale, cw, ch);
        const bool history = useHistory && fallbackScd[1] == 0u;
        frc_side hn = newer, ho = older;
        if (history) {
            hn = frc_compensate(it, next, qor_load_desc(pMotionVectorNext), place, newerScale, cw, ch);
            ho = frc_compensate(it, prev, qor_load_desc(pMotionVectorPrev), place, olderScale, cw, ch);
        }
        pOutput[offsetOutYInInt + (size_t)gy * (size_t)strideOutYInInt + gx] =
            frc_output(it, older, newer, qor_load_desc(pPrevUV), qor_load_desc(pNextUV), history, ho, hn,
                       qor_load_desc(pPrevBuffer), qor_load_desc(pNextBuffer), pStaticGainMask, useStatic,
                       drawDebugSquare, slotU, slotV);
    }
    frc_store_chroma(inside, gx, gy, qor_load_desc(pPrevUV), pOutputUV, offsetOutUVInInt, strideOutUVInInt, slotU, slotV);
}
