// FRCVI_MCInterpolateLinear: the motion-compensated picture at temporal place
// c between the older and the newer reference, four luma pixels per work item
// (groups of 8 x 8 items), with filtered reads of the pictures and of the
// prepared vector fields (two channels, signed 16-bit normalised).

static inline __attribute__((always_inline)) frc_side frc_compensate(frc_item it, qor_desc pic, qor_desc field,
                                                                     float scale, float coefW, float coefH) {
    frc_side r;
    r.edge = FLT_MAX;
    float qx[4], qy[4];
    for (int i = 0; i < 4; ++i) {
        const float x = it.px + (float)i * it.sx;
        const float2 v = qor_read_rg_sn16_d(field, FRC_LINEAR, (float2)(coefW * x, coefH * it.py));
        qx[i] = x + v.x * scale * it.sx;
        qy[i] = it.py + v.y * scale * it.sy;
        r.edge = fmin(r.edge, fmin(fmin(qx[i] - 2.0f * it.sx, 1.0f - 2.0f * it.sx - qx[i]),
                                   fmin(qy[i] - 2.0f * it.sy, 1.0f - 2.0f * it.sy - qy[i])));
    }
    r.y = (float4)(qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx[0], qy[0])),
                   qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx[1], qy[1])),
                   qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx[2], qy[2])),
                   qor_read_r_un8_d(pic, FRC_LINEAR, (float2)(qx[3], qy[3]))) *
          255.0f;
    r.q0x = qx[0];
    r.q0y = qy[0];
    r.q2x = qx[2];
    r.q2y = qy[2];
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
    frc_store_chroma(inside, gx, gy, pOutputUV, offsetOutUVInInt, strideOutUVInInt, slotU, slotV);
}
