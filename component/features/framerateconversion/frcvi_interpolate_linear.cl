// FRCVI_MCInterpolateLinear: the motion-compensated picture at temporal place
// c between the older and the newer reference, four luma pixels per work item
// (groups of 8 x 8 items), with filtered reads of the pictures and of the
// prepared vector fields (two channels, signed 16-bit normalised).

// Pixel i's luma read along the field; its landing place in (qx, qy).
static inline __attribute__((always_inline)) float frc_pixel(frc_item it, qor_desc pic, qor_desc field, int i,
                                                             float scale, float coefW, float coefH, float* qx,
                                                             float* qy) {
    const float x = it.px + (float)i * it.sx;
    const float2 v = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(coefW * x, coefH * it.py));
    *qx = x + v.x * scale * it.sx;
    *qy = it.py + v.y * scale * it.sy;
    return qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(*qx, *qy)) * 255.0f;
}

static inline __attribute__((always_inline)) frc_side frc_compensate(frc_item it, qor_desc pic, qor_desc field,
                                                                     float scale, float coefW, float coefH) {
    frc_side r;
    float qx, qy;
    r.y0 = frc_pixel(it, pic, field, 0, scale, coefW, coefH, &r.q0x, &r.q0y);
    r.edge = frc_margin(it, r.q0x, r.q0y);
    r.y1 = frc_pixel(it, pic, field, 1, scale, coefW, coefH, &qx, &qy);
    r.edge = fmin(r.edge, frc_margin(it, qx, qy));
    r.y2 = frc_pixel(it, pic, field, 2, scale, coefW, coefH, &r.q2x, &r.q2y);
    r.edge = fmin(r.edge, frc_margin(it, r.q2x, r.q2y));
    r.y3 = frc_pixel(it, pic, field, 3, scale, coefW, coefH, &qx, &qy);
    r.edge = fmin(r.edge, frc_margin(it, qx, qy));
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
        const frc_side older = frc_compensate(it, prev, qor_load_desc(pMotionVectorForward), olderScale, cw, ch);
        const frc_side newer = frc_compensate(it, next, qor_load_desc(pMotionVectorBack), newerScale, cw, ch);
        const bool history = useHistory && fallbackScd[1] == 0u;
        frc_side hn = newer, ho = older;
        if (history) {
            hn = frc_compensate(it, next, qor_load_desc(pMotionVectorNext), newerScale, cw, ch);
            ho = frc_compensate(it, prev, qor_load_desc(pMotionVectorPrev), olderScale, cw, ch);
        }
        pOutput[offsetOutYInInt + (size_t)gy * (size_t)strideOutYInInt + gx] =
            frc_output(it, older, newer, qor_load_desc(pPrevUV), qor_load_desc(pNextUV), history, ho, hn,
                       qor_load_desc(pPrevBuffer), qor_load_desc(pNextBuffer), pStaticGainMask, useStatic,
                       drawDebugSquare, slotU, slotV);
    }
    frc_store_chroma(inside, gx, gy, qor_load_desc(pPrevUV), pOutputUV, offsetOutUVInInt, strideOutUVInInt, slotU, slotV);
}
