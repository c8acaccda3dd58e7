// FRCVI_MCInterpolate4x4 and FRCVI_MCInterpolateSeparate: the interpolation
// of FRCVI_MCInterpolateLinear with the prepared vectors read as packed words
// (one vector of the block under each pixel, in pixels: value / 64 / 2) and
// the luma fetched from the packed 32-bit views, bilinearly or, on the
// difficult blocks of the Separate kernel, from the nearest pixel.

static inline __attribute__((always_inline)) float frc_word_pixel(qor_desc d, int width, int x, int y) {
    const int cx = clamp(x, 0, width - 1), cy = clamp(y, 0, d.height - 1);
    const uint w = qor_readi_r_u32_d(d, FRC_NEAREST, (int2)(cx >> 2, cy));
    return (float)((w >> (8 * (cx & 3))) & 0xFFu);
}

// Luma at pixel place (X, Y) (pixel centres at integers).
static inline __attribute__((always_inline)) float frc_word_luma(qor_desc d, int width, float X, float Y,
                                                                 bool nearest) {
    if (nearest) return frc_word_pixel(d, width, (int)qor_floor(X + 0.5f), (int)qor_floor(Y + 0.5f));
    const float x0 = qor_floor(X), y0 = qor_floor(Y);
    const float a = X - x0, b = Y - y0;
    const int ix = (int)x0, iy = (int)y0;
    return (1.0f - a) * (1.0f - b) * frc_word_pixel(d, width, ix, iy) + a * (1.0f - b) * frc_word_pixel(d, width, ix + 1, iy) +
           (1.0f - a) * b * frc_word_pixel(d, width, ix, iy + 1) + a * b * frc_word_pixel(d, width, ix + 1, iy + 1);
}

// Pixel i's luma along the block vector under it; its landing place in pixels
// in (qx, qy).
static inline __attribute__((always_inline)) float frc_word_sample(frc_item it, qor_desc pic, int width, qor_desc f,
                                                                   int i, float scale, float coefW, float coefH,
                                                                   bool nearest, float* qx, float* qy) {
    const int fieldW = qor_width_r_u32_d(f);
    const float X = (float)(4 * it.gx + i), Y = (float)it.gy;
    const int bx = clamp((int)(coefW * (X + 0.5f) * it.sx * (float)fieldW), 0, fieldW - 1);
    const int by = clamp((int)(coefH * it.py * (float)f.height), 0, f.height - 1);
    const uint w = qor_readi_r_u32_d(f, FRC_NEAREST, (int2)(bx, by));
    *qx = X + (float)(short)(w & 0xFFFFu) / 64.0f * 0.5f * scale;
    *qy = Y + (float)(short)(w >> 16) / 64.0f * 0.5f * scale;
    return frc_word_luma(pic, width, *qx, *qy, nearest);
}

static inline __attribute__((always_inline)) float frc_word_margin(int width, int height, float qx, float qy) {
    return fmin(fmin(qx - 2.0f, (float)width - 3.0f - qx), fmin(qy - 2.0f, (float)height - 3.0f - qy));
}

static inline __attribute__((always_inline)) frc_side frc_compensate_words(frc_item it, qor_desc pic, int width,
                                                                           int height, __global const uchar* field,
                                                                           float scale, float coefW, float coefH,
                                                                           bool nearest) {
    const qor_desc f = qor_load_desc(field);
    frc_side r;
    float qx, qy;
    r.y.s0 = frc_word_sample(it, pic, width, f, 0, scale, coefW, coefH, nearest, &qx, &qy);
    r.edge = frc_word_margin(width, height, qx, qy);
    r.q0x = (qx + 0.5f) * it.sx;
    r.q0y = (qy + 0.5f) * it.sy;
    r.y.s1 = frc_word_sample(it, pic, width, f, 1, scale, coefW, coefH, nearest, &qx, &qy);
    r.edge = fmin(r.edge, frc_word_margin(width, height, qx, qy));
    r.y.s2 = frc_word_sample(it, pic, width, f, 2, scale, coefW, coefH, nearest, &qx, &qy);
    r.edge = fmin(r.edge, frc_word_margin(width, height, qx, qy));
    r.q2x = (qx + 0.5f) * it.sx;
    r.q2y = (qy + 0.5f) * it.sy;
    r.y.s3 = frc_word_sample(it, pic, width, f, 3, scale, coefW, coefH, nearest, &qx, &qy);
    r.edge = fmin(r.edge, frc_word_margin(width, height, qx, qy));
    return r;
}

static inline __attribute__((always_inline)) void frc_interpolate_words(
    __global const uchar* pNext, __global const uchar* pPrev, __global const uchar* pNextUV,
    __global const uchar* pPrevUV, __global const uchar* pMotionVectorForward, __global const uchar* pMotionVectorBack,
    __global const uchar* pMotionVectorNext, __global const uchar* pMotionVectorPrev,
    __global const uchar* pStaticGainMask, __global const uchar* pBlockMask, __global const uchar* pNextBuffer,
    __global const uchar* pPrevBuffer, __global uint* pOutput, __global uint* pOutputUV, int widthOutInInt,
    int heightOut, int offsetOutYInInt, int offsetOutUVInInt, int strideOutYInInt, int strideOutUVInInt,
    float interpolationCoefficient, float motionFieldWidthCoef, float motionFieldHeightCoef, int useHistory,
    int useStatic, int drawDebugSquare, __global const uint* fallbackScd, __local float* slotU,
    __local float* slotV) {
    frc_clear_slots(slotU, slotV);
    const int gx = (int)get_global_id(0), gy = (int)get_global_id(1);
    const bool inside = gx < widthOutInInt && gy < heightOut;
    if (inside) {
        const frc_item it = frc_item_at(pPrev, gx, gy, interpolationCoefficient, fallbackScd);
        const qor_desc older = qor_load_desc(pPrevBuffer), newer = qor_load_desc(pNextBuffer);
        const int2 size = qor_size_r_un8(pPrev);
        const bool nearest =
            pBlockMask != 0 && qor_readi_r_u8(pBlockMask, FRC_NEAREST, (int2)(gx / 2, gy / 8)) > 127u;
        const float cw = motionFieldWidthCoef, ch = motionFieldHeightCoef;
        const frc_side o = frc_compensate_words(it, older, size.x, size.y, pMotionVectorForward, it.c, cw, ch, nearest);
        const frc_side n =
            frc_compensate_words(it, newer, size.x, size.y, pMotionVectorBack, 1.0f - it.c, cw, ch, nearest);
        const bool history = useHistory && fallbackScd[1] == 0u;
        frc_side hn = n, ho = o;
        if (history) {
            hn = frc_compensate_words(it, newer, size.x, size.y, pMotionVectorNext, 1.0f - it.c, cw, ch, nearest);
            ho = frc_compensate_words(it, older, size.x, size.y, pMotionVectorPrev, it.c, cw, ch, nearest);
        }
        pOutput[offsetOutYInInt + (size_t)gy * (size_t)strideOutYInInt + gx] =
            frc_output(it, o, n, qor_load_desc(pPrevUV), qor_load_desc(pNextUV), history, ho, hn, older, newer,
                       pStaticGainMask, useStatic, drawDebugSquare, slotU, slotV);
    }
    frc_store_chroma(inside, gx, gy, qor_load_desc(pPrevUV), pOutputUV, offsetOutUVInInt, strideOutUVInInt, slotU, slotV);
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void FRCVI_MCInterpolate4x4(__global const uchar* pNext, __global const uchar* pPrev, __global const uchar* pNextUV,
                            __global const uchar* pPrevUV, __global const uchar* pMotionVectorForward,
                            __global const uchar* pMotionVectorBack, __global const uchar* pMotionVectorNext,
                            __global const uchar* pMotionVectorPrev, __global const uchar* pStaticGainMask,
                            __global const uchar* pNextBuffer, __global const uchar* pPrevBuffer,
                            __global uint* pOutput, __global uint* pOutputUV, int widthOutInInt, int heightOut,
                            int offsetOutYInInt, int offsetOutUVInInt, int strideOutYInInt, int strideOutUVInInt,
                            float interpolationCoefficient, float motionFieldWidthCoef, float motionFieldHeightCoef,
                            int useHistory, int useStatic, int drawDebugSquare, __global const uint* fallbackScd) {
    __local float slotU[64], slotV[64];
    frc_interpolate_words(pNext, pPrev, pNextUV, pPrevUV, pMotionVectorForward, pMotionVectorBack, pMotionVectorNext,
                          pMotionVectorPrev, pStaticGainMask, 0, pNextBuffer, pPrevBuffer, pOutput, pOutputUV,
                          widthOutInInt, heightOut, offsetOutYInInt, offsetOutUVInInt, strideOutYInInt,
                          strideOutUVInInt, interpolationCoefficient, motionFieldWidthCoef, motionFieldHeightCoef,
                          useHistory, useStatic, drawDebugSquare, fallbackScd, slotU, slotV);
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void FRCVI_MCInterpolateSeparate(
    __global const uchar* pNext, __global const uchar* pPrev, __global const uchar* pNextUV,
    __global const uchar* pPrevUV, __global const uchar* pMotionVectorForward, __global const uchar* pMotionVectorBack,
    __global const uchar* pMotionVectorNext, __global const uchar* pMotionVectorPrev,
    __global const uchar* pStaticGainMask, __global const uchar* pBlockMask, __global const uchar* pNextBuffer,
    __global const uchar* pPrevBuffer, __global uint* pOutput, __global uint* pOutputUV, int widthOutInInt,
    int heightOut, int offsetOutYInInt, int offsetOutUVInInt, int strideOutYInInt, int strideOutUVInInt,
    float interpolationCoefficient, float motionFieldWidthCoef, float motionFieldHeightCoef, int useHistory,
    int useStatic, int drawDebugSquare, __global const uint* fallbackScd) {
    __local float slotU[64], slotV[64];
    frc_interpolate_words(pNext, pPrev, pNextUV, pPrevUV, pMotionVectorForward, pMotionVectorBack, pMotionVectorNext,
                          pMotionVectorPrev, pStaticGainMask, pBlockMask, pNextBuffer, pPrevBuffer, pOutput,
                          pOutputUV, widthOutInInt, heightOut, offsetOutYInInt, offsetOutUVInInt, strideOutYInInt,
                          strideOutUVInInt, interpolationCoefficient, motionFieldWidthCoef, motionFieldHeightCoef,
                          useHistory, useStatic, drawDebugSquare, fallbackScd, slotU, slotV);
}
