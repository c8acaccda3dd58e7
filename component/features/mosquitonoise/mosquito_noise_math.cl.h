// Arithmetic of the mosquito-noise classification shared by the kernels
// (OpenCL C) and the CPU units (C++), so both give the same bytes.
#ifndef MOSQUITO_NOISE_MATH_CL_H
#define MOSQUITO_NOISE_MATH_CL_H

#ifndef __OPENCL_VERSION__
#define MNR_INLINE static inline
#define MNR_CONSTANT static const
#else
#define MNR_INLINE __attribute__((always_inline))
#define MNR_CONSTANT __constant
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

#endif
