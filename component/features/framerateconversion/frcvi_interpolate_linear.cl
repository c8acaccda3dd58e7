// FRCVI_MCInterpolateLinear: the motion-compensated picture at temporal place
// c between the older and the newer reference, four luma pixels per work item
// (groups of 8 x 8 items), with filtered reads of the pictures and of the
// prepared vector fields (two channels, signed 16-bit normalised).

// A vector field's two channels at four places along one row, as four linear
// reads of it give them.
typedef struct {
    float x0, y0, x1, y1, x2, y2, x3, y3;
} frc_vectors;

static inline __attribute__((always_inline)) float frc_blend(float a, float b, float t00, float t10, float t01,
                                                             float t11) {
    const float w00 = (1.0f - a) * (1.0f - b), w10 = a * (1.0f - b);
    const float w01 = (1.0f - a) * b, w11 = a * b;
    return w00 * t00 + w10 * t10 + w01 * t01 + w11 * t11;
}

// Where four places along one row of a field of width x height texels fall:
// the columns and weight of each, and the rows and weight of the row.
typedef struct {
    int width, height;
    int i00, i10, i03, i13, j0, j1;
    float a0, a1, a2, a3, b;
} frc_field_place;

static inline __attribute__((always_inline)) frc_field_place frc_place(int width, int height, float y, float c0,
                                                                       float c1, float c2, float c3) {
    frc_field_place p;
    int i11, i12;
    p.width = width;
    p.height = height;
    p.i00 = qor__linear_index(c0, width, FRC_LINEAR, &p.a0, &p.i10);
    qor__linear_index(c1, width, FRC_LINEAR, &p.a1, &i11);
    qor__linear_index(c2, width, FRC_LINEAR, &p.a2, &i12);
    p.i03 = qor__linear_index(c3, width, FRC_LINEAR, &p.a3, &p.i13);
    p.j0 = qor__linear_index(y, height, FRC_LINEAR, &p.b, &p.j1);
    return p;
}

// The field's vectors at the four places. Where all four fall between the
// same two columns (a field's texel covers several pixels), the four texels
// are read and converted once; elsewhere each place is read on its own. The
// place is that of a field of the same size, or the field's own.
static inline __attribute__((always_inline)) frc_vectors frc_field_row(qor_desc field, frc_field_place shared,
                                                                       float y, float c0, float c1, float c2,
                                                                       float c3) {
    frc_vectors v;
    const int width = qor_width_rg_sn16_d(field);
    frc_field_place p = shared;
    if (width != shared.width || field.height != shared.height) p = frc_place(width, field.height, y, c0, c1, c2, c3);
    if (p.i00 != p.i03 || p.i10 != p.i13) {
        const float2 v0 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c0, y));
        const float2 v1 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c1, y));
        const float2 v2 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c2, y));
        const float2 v3 = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(c3, y));
        v.x0 = v0.x, v.y0 = v0.y, v.x1 = v1.x, v.y1 = v1.y, v.x2 = v2.x, v.y2 = v2.y, v.x3 = v3.x, v.y3 = v3.y;
        return v;
    }
    __global const uchar* p00 = qor__row_d(field, p.j0) + (size_t)p.i00 * 4;
    __global const uchar* p10 = qor__row_d(field, p.j0) + (size_t)p.i10 * 4;
    __global const uchar* p01 = qor__row_d(field, p.j1) + (size_t)p.i00 * 4;
    __global const uchar* p11 = qor__row_d(field, p.j1) + (size_t)p.i10 * 4;
    const float x00 = qor__channel_rg_sn16(p00, 0), x10 = qor__channel_rg_sn16(p10, 0);
    const float x01 = qor__channel_rg_sn16(p01, 0), x11 = qor__channel_rg_sn16(p11, 0);
    const float y00 = qor__channel_rg_sn16(p00, 1), y10 = qor__channel_rg_sn16(p10, 1);
    const float y01 = qor__channel_rg_sn16(p01, 1), y11 = qor__channel_rg_sn16(p11, 1);
    const float b = p.b;
    v.x0 = frc_blend(p.a0, b, x00, x10, x01, x11), v.y0 = frc_blend(p.a0, b, y00, y10, y01, y11);
    v.x1 = frc_blend(p.a1, b, x00, x10, x01, x11), v.y1 = frc_blend(p.a1, b, y00, y10, y01, y11);
    v.x2 = frc_blend(p.a2, b, x00, x10, x01, x11), v.y2 = frc_blend(p.a2, b, y00, y10, y01, y11);
    v.x3 = frc_blend(p.a3, b, x00, x10, x01, x11), v.y3 = frc_blend(p.a3, b, y00, y10, y01, y11);
    return v;
}

// Pixel i's normalised horizontal place.
static inline __attribute__((always_inline)) float frc_x(frc_item it, int i) { return it.px + (float)i * it.sx; }

// Pixel i's landing place along its vector (vx, vy).
static inline __attribute__((always_inline)) void frc_land(frc_item it, int i, float vx, float vy, float scale,
                                                           float* qx, float* qy) {
    const float x = frc_x(it, i);
    *qx = x + vx * scale * it.sx;
    *qy = it.py + vy * scale * it.sy;
}

// The luma (0 to 255) at four landing places, as four linear reads give it.
// Where the four lie between the same two rows in consecutive columns, as a
// smooth field puts them, the rows' five bytes are converted once; elsewhere
// each place is read on its own.
static inline __attribute__((always_inline)) void frc_luma_row(qor_desc pic, float qx0, float qy0, float qx1,
                                                               float qy1, float qx2, float qy2, float qx3, float qy3,
                                                               frc_side* r) {
    const int width = qor_width_r_un8_d(pic);
    float a0, a1, a2, a3, b0, b1, b2, b3;
    int i10, i11, i12, i13, j10, j11, j12, j13;
    const int i00 = qor__linear_index(qx0, width, FRC_LINEAR, &a0, &i10);
    const int i01 = qor__linear_index(qx1, width, FRC_LINEAR, &a1, &i11);
    const int i02 = qor__linear_index(qx2, width, FRC_LINEAR, &a2, &i12);
    const int i03 = qor__linear_index(qx3, width, FRC_LINEAR, &a3, &i13);
    const int j00 = qor__linear_index(qy0, pic.height, FRC_LINEAR, &b0, &j10);
    const int j01 = qor__linear_index(qy1, pic.height, FRC_LINEAR, &b1, &j11);
    const int j02 = qor__linear_index(qy2, pic.height, FRC_LINEAR, &b2, &j12);
    const int j03 = qor__linear_index(qy3, pic.height, FRC_LINEAR, &b3, &j13);
    const bool rows = j01 == j00 && j02 == j00 && j03 == j00 && j11 == j10 && j12 == j10 && j13 == j10;
    const bool columns = i10 == i00 + 1 && i01 == i00 + 1 && i11 == i00 + 2 && i02 == i00 + 2 && i12 == i00 + 3 &&
                         i03 == i00 + 3 && i13 == i00 + 4;
    if (!rows || !columns) {
        r->y0 = qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx0, qy0)) * 255.0f;
        r->y1 = qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx1, qy1)) * 255.0f;
        r->y2 = qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx2, qy2)) * 255.0f;
        r->y3 = qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx3, qy3)) * 255.0f;
        return;
    }
    __global const uchar* row0 = qor__row_d(pic, j00) + i00;
    __global const uchar* row1 = qor__row_d(pic, j10) + i00;
    const float t0 = qor__channel_r_un8(row0, 0), t1 = qor__channel_r_un8(row0 + 1, 0);
    const float t2 = qor__channel_r_un8(row0 + 2, 0), t3 = qor__channel_r_un8(row0 + 3, 0);
    const float t4 = qor__channel_r_un8(row0 + 4, 0);
    const float u0 = qor__channel_r_un8(row1, 0), u1 = qor__channel_r_un8(row1 + 1, 0);
    const float u2 = qor__channel_r_un8(row1 + 2, 0), u3 = qor__channel_r_un8(row1 + 3, 0);
    const float u4 = qor__channel_r_un8(row1 + 4, 0);
    r->y0 = frc_blend(a0, b0, t0, t1, u0, u1) * 255.0f;
    r->y1 = frc_blend(a1, b1, t1, t2, u1, u2) * 255.0f;
    r->y2 = frc_blend(a2, b2, t2, t3, u2, u3) * 255.0f;
    r->y3 = frc_blend(a3, b3, t3, t4, u3, u4) * 255.0f;
}

// Where the item's four pixels fall in a field of width x height texels.
static inline __attribute__((always_inline)) frc_field_place frc_item_place(frc_item it, int width, int height,
                                                                            float coefW, float coefH) {
    return frc_place(width, height, coefH * it.py, coefW * frc_x(it, 0), coefW * frc_x(it, 1),
                     coefW * frc_x(it, 2), coefW * frc_x(it, 3));
}

static inline __attribute__((always_inline)) frc_side frc_compensate(frc_item it, qor_desc pic, qor_desc field,
                                                                     frc_field_place place, float scale, float coefW,
                                                                     float coefH) {
    frc_side r;
    float q1x, q1y, q3x, q3y;
    const frc_vectors v = frc_field_row(field, place, coefH * it.py, coefW * frc_x(it, 0), coefW * frc_x(it, 1),
                                        coefW * frc_x(it, 2), coefW * frc_x(it, 3));
    frc_land(it, 0, v.x0, v.y0, scale, &r.q0x, &r.q0y);
    frc_land(it, 1, v.x1, v.y1, scale, &q1x, &q1y);
    frc_land(it, 2, v.x2, v.y2, scale, &r.q2x, &r.q2y);
    frc_land(it, 3, v.x3, v.y3, scale, &q3x, &q3y);
    frc_luma_row(pic, r.q0x, r.q0y, q1x, q1y, r.q2x, r.q2y, q3x, q3y, &r);
    r.edge = frc_margin(it, r.q0x, r.q0y);
    r.edge = fmin(r.edge, frc_margin(it, q1x, q1y));
    r.edge = fmin(r.edge, frc_margin(it, r.q2x, r.q2y));
    r.edge = fmin(r.edge, frc_margin(it, q3x, q3y));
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
