// The chroma tables applied to an NV12 frame: work item (j, i) takes UV texel
// (j, i) (two chroma samples) and the 2 x 4 luma bytes under it; skin tone,
// vibrance and brighter whites run in that order, each under its switch.

// Block luma p and chroma (u, v) of one sample through the vibrance tables;
// returns the luma gain.
__attribute__((always_inline)) static inline float CmVibrance(__global const uchar* lut,
                                                             __global const uchar* addLut,
                                                             __global const float* regions, float y, float* u,
                                                             float* v) {
    const int entry = (int)*u * 256 + (int)*v;
    const float lu = (float)lut[2 * entry];
    const float lv = (float)lut[2 * entry + 1];
    const int first = addLut[4 * entry];
    const int second = addLut[4 * entry + 1];
    float power = 1.0f;
    if (first < 6) {
        const float w = (float)addLut[4 * entry + 2] / 255.0f;
        const float p1 = CmWindow(regions + first * CM_RECORD_FLOATS + CM_LUMA_WINDOW, y);
        const float p2 = second < 6 ? CmWindow(regions + second * CM_RECORD_FLOATS + CM_LUMA_WINDOW, y) : 1.0f;
        power = p2 + (p1 - p2) * w;
    }
    *u = *u + (lu - *u) * power;
    *v = *v + (lv - *v) * power;
    return 1.0f + ((float)addLut[4 * entry + 3] / 127.0f - 1.0f) * power;
}

__attribute__((always_inline)) static inline void CmBrighterWhites(float y, float* u, float* v) {
    const float cu = (*u - 128.0f) / 112.0f;
    const float cv = (*v - 128.0f) / 112.0f;
    const float m = sqrt(cu * cu + cv * cv);
    const float yGain = clamp((y - 150.0f) / (192.0f - 150.0f), 0.0f, 1.0f);
    const float cGain = clamp(1.0f - (m - 0.2f) / (0.6f - 0.2f), 0.0f, 1.0f);
    const float g = min(yGain, cGain);
    const float shiftedU = ((cu * 0.5f + 0.5f) + 0.7f * 0.03125f * g) * 224.0f + 16.0f;
    const float shiftedV = ((cv * 0.5f + 0.5f) + 0.7f * (-0.0087890625f) * g) * 224.0f + 16.0f;
    // Gain 0 keeps the sample: the round trip lands just under some codes,
    // which the truncating pack would lower by one.
    *u = g > 0.0f ? shiftedU : *u;
    *v = g > 0.0f ? shiftedV : *v;
}

// A luma word with every byte scaled by its sample's gain (bytes 0 and 1 by g0,
// 2 and 3 by g1); the saturating conversion keeps each byte in 0..255.
__attribute__((always_inline)) static inline uint CmScaledLuma(uint word, float g0, float g1) {
    return (uint)convert_uchar_sat(tovek_unpack0(word) * g0) | (uint)convert_uchar_sat(tovek_unpack1(word) * g0) << 8 |
           (uint)convert_uchar_sat(tovek_unpack2(word) * g1) << 16 |
           (uint)convert_uchar_sat(tovek_unpack3(word) * g1) << 24;
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void ApplyLut(__global uint* outUV, __global uint* outY, __global const uchar* colorStretchLUT,
              __global const uchar* skinToneLUT, __global const uchar* colorStretchAddLUT,
              __global const float* regions, __global const float* blueStretchRegion, __global const uchar* inUV,
              __global const uchar* inY, int skinToneEnable, int colorStretchEnable, int blueStretchEnable,
              int pitchUV, int pitchY, int startX, int stopX, int startY, int stopY) {
    const int j = (int)get_global_id(0);
    const int i = (int)get_global_id(1);
    if (j < startX || j >= stopX || i < startY || i >= stopY) return;
    if (j >= qor_width_r_u32(inUV) || i >= qor_height(inUV) || 2 * i >= qor_height(inY)) return;
    const int bottomRow = min(2 * i + 1, qor_height(inY) - 1);
    const uint uvWord = ((__global const uint*)qor_row(inUV, i))[j];
    uint top = ((__global const uint*)qor_row(inY, 2 * i))[j];
    uint bottom = ((__global const uint*)qor_row(inY, bottomRow))[j];
    float u0 = tovek_unpack0(uvWord), v0 = tovek_unpack1(uvWord);
    float u1 = tovek_unpack2(uvWord), v1 = tovek_unpack3(uvWord);
    const float y0 = (tovek_unpack0(top) + tovek_unpack1(top) + tovek_unpack0(bottom) + tovek_unpack1(bottom)) / 4.0f;
    const float y1 = (tovek_unpack2(top) + tovek_unpack3(top) + tovek_unpack2(bottom) + tovek_unpack3(bottom)) / 4.0f;
    if (skinToneEnable) {
        const int e0 = (int)u0 * 256 + (int)v0;
        const int e1 = (int)u1 * 256 + (int)v1;
        u0 = (float)skinToneLUT[2 * e0];
        v0 = (float)skinToneLUT[2 * e0 + 1];
        u1 = (float)skinToneLUT[2 * e1];
        v1 = (float)skinToneLUT[2 * e1 + 1];
    }
    if (colorStretchEnable) {
        const float g0 = CmVibrance(colorStretchLUT, colorStretchAddLUT, regions, y0, &u0, &v0);
        const float g1 = CmVibrance(colorStretchLUT, colorStretchAddLUT, regions, y1, &u1, &v1);
        top = CmScaledLuma(top, g0, g1);
        bottom = CmScaledLuma(bottom, g0, g1);
    }
    if (blueStretchEnable) {
        CmBrighterWhites(y0, &u0, &v0);
        CmBrighterWhites(y1, &u1, &v1);
    }
    outUV[i * pitchUV + j] = tovek_pack((float4)(u0, v0, u1, v1));
    outY[2 * i * pitchY + j] = top;
    if (2 * i + 1 < qor_height(inY)) outY[(2 * i + 1) * pitchY + j] = bottom;
}
