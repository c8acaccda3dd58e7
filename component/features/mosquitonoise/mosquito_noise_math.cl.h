// Arithmetic of the mosquito-noise classification and removal shared by the kernels
// (OpenCL C) and the CPU units (C++), so both give the same bytes.
#ifndef MOSQUITO_NOISE_MATH_CL_H
#define MOSQUITO_NOISE_MATH_CL_H

#ifndef __OPENCL_VERSION__
#include <cmath>
#define MNR_INLINE static inline
#define MNR_CONSTANT static const
#define MNR_FLOOR std::floor
#else
#define MNR_INLINE __attribute__((always_inline))
#define MNR_CONSTANT __constant
#define MNR_FLOOR floor
#endif

// The flag of a 2 x 2 cell from the largest and smallest detail in it.
MNR_INLINE int mnr_cell_flag(int largest, int smallest, int midDetailThres, int absFlatThres) {
    return (largest > midDetailThres ? 16 : 0) + (smallest < absFlatThres ? 1 : 0);
}

// Block kinds of the frame-wide counters.
#define MNR_BLOCK_NONE 0
#define MNR_BLOCK_TEXTURE 1
#define MNR_BLOCK_EDGED 2
#define MNR_BLOCK_MOSQUITO 3

MNR_INLINE int mnr_block_kind(int strong, int flat, int edgeCountThreshold, int textureCountThreshold) {
    const int mid = 64 - strong - flat;
    const int s = strong > edgeCountThreshold;
    const int m = mid > textureCountThreshold;
    if (s && m) return MNR_BLOCK_TEXTURE;
    if (s) return MNR_BLOCK_EDGED;
    if (m) return MNR_BLOCK_MOSQUITO;
    return MNR_BLOCK_NONE;
}

MNR_INLINE float mnr_clamp_factor(float f) { return f < 0.3f ? 0.3f : (f > 1.0f ? 1.0f : f); }

// The adaptive factor of one frame from its block counts; blocksInFrame is
// W x H / 64, taken as at least 1 so that tiny frames divide by no zero.
MNR_INLINE float mnr_frame_factor(unsigned int textureBlocks, unsigned int edgedBlocks, unsigned int mosquitoBlocks,
                                  int blocksInFrame, float mosquitoToTextureThreshold, float mosquitoToTextureDev,
                                  float edgedBlocksCountThreshold, float edgedBlocksCountDev) {
    const float ratio = (float)mosquitoBlocks / ((float)textureBlocks * 1.8f + 0.001f);
    const float f1 = mnr_clamp_factor(1.0f - (ratio - (mosquitoToTextureThreshold - mosquitoToTextureDev)) /
                                                 (2.0f * mosquitoToTextureDev + 0.001f));
    const int n = blocksInFrame < 1 ? 1 : blocksInFrame;
    const float share = (float)(edgedBlocks * 100u) / (float)n;
    const float f2 = mnr_clamp_factor(1.0f - (share - (edgedBlocksCountThreshold - edgedBlocksCountDev)) /
                                                 (2.0f * edgedBlocksCountDev + 0.001f));
    return f1 < f2 ? f1 : f2;
}

// Record word offsets (u32 / f32 words) of the strength record.
#define MNR_INFO_ADAPTIVE 0
#define MNR_INFO_TEXTURE 1
#define MNR_INFO_EDGED 2
#define MNR_INFO_MOSQUITO 3
#define MNR_INFO_DONE 4
#define MNR_INFO_HISTORY_INDEX 5
#define MNR_INFO_HISTORY 6

MNR_INLINE float mnr_history_mean(float h0, float h1, float h2, float h3) { return (h0 + h1 + h2 + h3) / 4.0f; }

// The sector 0 .. 7 of each position of a 15 x 15 window, rows dy = -7 .. 7,
// columns dx = -7 .. 7 (the centre is not used); s + 4 (mod 8) is opposite s.
MNR_CONSTANT unsigned char MnrSectorMap[225] = {
    6, 7, 7, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0,  //
    6, 6, 7, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 1,  //
    6, 6, 6, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 1, 1,  //
    6, 6, 6, 6, 7, 7, 7, 7, 0, 0, 0, 0, 1, 1, 1,  //
    6, 6, 6, 6, 6, 7, 7, 7, 0, 0, 0, 1, 1, 1, 1,  //
    6, 6, 6, 6, 6, 6, 7, 7, 0, 0, 1, 1, 1, 1, 1,  //
    6, 6, 6, 6, 6, 6, 6, 7, 0, 1, 1, 1, 1, 1, 1,  //
    5, 5, 5, 5, 5, 5, 5, 0, 1, 1, 1, 1, 1, 1, 1,  //
    5, 5, 5, 5, 5, 5, 4, 3, 2, 2, 2, 2, 2, 2, 2,  //
    5, 5, 5, 5, 5, 4, 4, 3, 3, 2, 2, 2, 2, 2, 2,  //
    5, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2,  //
    5, 5, 5, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2,  //
    5, 5, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 2, 2, 2,  //
    5, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 2, 2,  //
    4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2,  //
};

// The level of direction i from the flat sums of its three sectors and the
// edge sum of the opposite one.
MNR_INLINE int mnr_direction_level(int flatSum, int oppositeEdges, int edgeness, int flat1, int flat2, int flat3) {
    if (oppositeEdges <= edgeness) return 0;
    return (flatSum > flat1) + (flatSum > flat2) + (flatSum > flat3);
}

MNR_INLINE float mnr_clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The height factor of the gain computation; heights above 1080 count as 1080.
MNR_INLINE float mnr_height_factor(int height) {
    const int h = height < 1080 ? height : 1080;
    return (float)(h > 480 ? h - 480 : 0) / 600.0f * 0.45f + 0.55f;
}

// The gain map entry, class x 64 + gain, of a pixel of detail e with the
// largest details a (15 x 15) and b (9 x 9) around it, its block's largest c,
// its cell's mosquito level q and whether it lies on its block's border. The
// adaptive strength is taken in [0, 1] and the gain in [0, 63].
MNR_INLINE int mnr_gain_entry(int e, int a, int b, float c, int q, int border, float heightFactor,
                              float adaptiveStrength, int highDetailThres) {
    float m = heightFactor * (float)a;
    const float mb = 0.8f * (float)b;
    m = m > mb ? m : mb;
    m = m > c ? m : c;
    m = m < 179.2f ? m : 179.2f;
    const float r = (float)e / (m + 0.001f) - (border ? 0.9f : 0.5f);
    const float sig = (r / ((r < 0.0f ? -r : r) + 1.0f / 7.0f) + 1.0f) * 0.5f;
    const float g = MNR_FLOOR(((1.0f - sig) * 0.7f + 0.3f) * (m * 0.00558f * 0.6f + 0.4f) * 63.0f *
                          mnr_clamp01(adaptiveStrength));
    const int gain = g < 0.0f ? 0 : (g > 63.0f ? 63 : (int)g);
    const int k = q > 1 && e > highDetailThres ? q - 1 : q;
    int cls = q;
    if (q > 1) {
        if (k == 1 || m < 40.0f) cls = 1;
        else if (k == 2 || m < 65.0f) cls = 2;
        else cls = 3;
    }
    return cls * 64 + gain;
}

// Where a range difference falls in the removal LUT: trunc(min(d, 31)).
MNR_INLINE int mnr_lut_index(float scaledDifference) {
    return (int)(scaledDifference < 31.0f ? scaledDifference : 31.0f);
}

// The 5 x 5 range-weighted mean of a centre c with its inner ring (s1, w1sum)
// and outer ring (s2, w2sum), weighted w0, w1, w2; rounded, saturated.
MNR_INLINE int mnr_bilateral_value(float c, float s1, float w1sum, float s2, float w2sum, float w0, float w1,
                                   float w2) {
    const float v = (c * w0 + s1 * w1 + s2 * w2) / (w1sum * w1 + w0 + w2sum * w2) + 0.5f;
    return v < 0.0f ? 0 : (v > 255.0f ? 255 : (int)v);
}

// The gain drawn over a filtered pixel of gain gv.
MNR_INLINE int mnr_draw_gain(int out, int gv) {
    const int d = 4 * gv;
    return ((256 - d) * out + 256 * d) / 256;
}

// One five-tap range-weighted mean of the separable filter: centre c, taps
// m2, m1 (before) and p1, p2 (after) with their range weights l*.
MNR_INLINE float mnr_separable_value(float c, float m2, float m1, float p1, float p2, float lm2, float lm1, float lp1,
                                     float lp2, float w1, float w2) {
    return (c + w1 * (lm1 * m1 + lp1 * p1) + w2 * (lm2 * m2 + lp2 * p2)) /
           (1.00001f + w1 * (lm1 + lp1) + w2 * (lm2 + lp2));
}

MNR_INLINE int mnr_round_byte(float v) {
    const float r = v + 0.5f;
    return r < 0.0f ? 0 : (r > 255.0f ? 255 : (int)r);
}

#endif
