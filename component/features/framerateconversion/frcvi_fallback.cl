// FRCVI_Fallback: one work item per block, groups of 16 x 16 blocks. Stores
// the prepared (shifted) vectors, marks difficult blocks, sums the interior
// blocks' statistics and, in the last group to finish, decides how far the
// interpolation falls back to a cross-fade.

#define FB_ITEMS 256
#define FB_VALUES 10
#define FB_SCENE_CUT 0.45f

// Component k (0 = x, 1 = y) of a packed vector word, sign-extended.
static inline __attribute__((always_inline)) int fb_vx(uint w) { return (int)(short)(w & 0xFFFFu); }
static inline __attribute__((always_inline)) int fb_vy(uint w) { return (int)(short)(w >> 16); }

static inline __attribute__((always_inline)) uint fb_word(__global const uchar* img, int x, int y) {
    return qor_readi_r_u32(img, QOR_CLAMP_TO_EDGE, (int2)(x, y));
}

static inline __attribute__((always_inline)) uint fb_shift_left(uint w, int shift) {
    const uint x = (uint)(fb_vx(w) << shift) & 0xFFFFu;
    const uint y = (uint)(fb_vy(w) << shift) & 0xFFFFu;
    return x | (y << 16);
}

static inline __attribute__((always_inline)) int fb_sq_dist(int ax, int ay, int bx, int by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// E(in, last, p) = last * p + (1 - p) * in.
static inline __attribute__((always_inline)) float fb_filter(float in, float last, float p) {
    return last * p + (1.0f - p) * in;
}

static inline __attribute__((always_inline)) float fb_getf(__global uint* s, int i) { return as_float(s[i]); }
static inline __attribute__((always_inline)) void fb_setf(__global uint* s, int i, float v) { s[i] = as_uint(v); }

// The decision over the frame's summed statistics (read atomically).
static inline __attribute__((always_inline)) void fb_decide(volatile __global uint* stats, __global uint* state,
                                                            float scene, int widthBlocks, int timeCoef,
                                                            int fallbackStrength, __global uint* result) {
    uint st[FB_VALUES];
    for (int k = 0; k < FB_VALUES; ++k) st[k] = atomic_add(&stats[k], 0u);
    const float fs = (float)fallbackStrength / 100.0f;
    const float n = (float)max(st[0], 1u);
    const float occlusion = (float)st[2] / n;
    const float longRatio = (float)st[1] / n;
    const float length = (float)st[3] / (float)max(st[5], 1u);
    const float change = (float)st[4] / (float)max(st[6], 1u);

    const uint cut = scene > FB_SCENE_CUT ? 1u : 0u;
    state[18] = cut;
    state[12] = (state[12] << 1) | cut;
    const bool recent = (state[12] & 15u) != 0u;
    const uint sceneFlag = max(state[12] & 2u, (cut != 0u || (state[12] & 4u) != 0u) ? 1u : 0u);

    fb_setf(state, 7, longRatio);
    fb_setf(state, 0, occlusion);
    fb_setf(state, 4, change);
    fb_setf(state, 9, length);
    if (sceneFlag == 0u) {
        fb_setf(state, 1, fb_filter(occlusion, fb_getf(state, 1), 0.6f));
        fb_setf(state, 2, fb_filter(occlusion, fb_getf(state, 2), 0.9f));
        fb_setf(state, 5, fb_filter(change, fb_getf(state, 5), 0.6f));
        fb_setf(state, 6, fb_filter(change, fb_getf(state, 6), 0.9f));
        fb_setf(state, 10, fb_filter(length, fb_getf(state, 10), 0.9f));
    } else {
        fb_setf(state, 1, occlusion);
        fb_setf(state, 2, occlusion);
        fb_setf(state, 5, change);
        fb_setf(state, 6, change);
        fb_setf(state, 10, length);
        state[14] = 0u;
        state[15] = 0u;
    }
    if (recent) {
        fb_setf(state, 5, change);
        fb_setf(state, 6, change);
        state[14] = 0u;
    }

    const float pad = (float)max(1920 - 8 * widthBlocks, 0);
    const float high = (0.5f - fs) * 16.0f + 40.0f - 0.01f * pad;
    const float low = (0.5f - fs) * 16.0f + 30.0f - 0.01f * pad;
    uint now = 0u;
    if (fb_getf(state, 5) > high && fb_getf(state, 1) > 0.06f) {
        state[14] = 1u;
        now = 1u;
    }
    if (state[14] != 0u && fb_getf(state, 6) < low) state[14] = 0u;
    if (fb_getf(state, 1) > 0.1f) {
        state[15] = 1u;
        now = 1u;
    }
    if (state[15] != 0u && fb_getf(state, 2) < 0.06f) state[15] = 0u;
    if (fb_getf(state, 7) > 0.01f) {
        state[16] = 1u;
        now = 1u;
    }
    if (fb_getf(state, 7) < 0.005f && state[16] != 0u) state[16] = 0u;

    const int k = (int)(state[14] + state[15] + state[16] + now);
    int level = (int)state[13];
    if (k > 0)
        level = min(level + ((k + 1) / 2) * timeCoef, 100);
    else if (level > 0)
        level = max(level - timeCoef, 0);
    if (sceneFlag != 0u) level = 0;
    state[13] = (uint)level;

    result[0] = fallbackStrength == 0 ? 0u : (uint)((level * 255 + 50) / 100);
    result[1] = sceneFlag;
}

__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void FRCVI_Fallback(__global const uchar* pForward, __global const uchar* pBackward, __global uchar* pForwardOut,
                    __global uchar* pBackwardOut, int shiftParameter, int makeFallbackAnalysis,
                    __global const uchar* pForwardPrev, __global const uchar* pBackwardPrev,
                    __global const uchar* pForwardPrevPrev, __global const uchar* pForwardInfo,
                    __global const uchar* pBackwardInfo, __global uchar* pDifficultMask, int makeBlockAnalysis,
                    int width, int height, int longVectorThresh, int bigOcclusionThresh, int timeCoef,
                    int fallbackStrength, __global uint* pFallbackStatistics, __global uint* pFallbackAnalysisAcc,
                    __global const float* pSceneChangeValue, __global uint* pOutFallbackRes) {
    __local uint sums[FB_VALUES * FB_ITEMS];
    __local uint difficult[FB_ITEMS];
    __local int lastGroup;
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    const int lid = (int)(get_local_id(1) * 16 + get_local_id(0));
    const bool inside = x < width && y < height;

    uint f = 0u, b = 0u;
    if (inside) {
        f = fb_word(pForward, x, y);
        b = fb_word(pBackward, x, y);
        qor_write_r_u32(pForwardOut, (int2)(x, y), fb_shift_left(f, shiftParameter));
        qor_write_r_u32(pBackwardOut, (int2)(x, y), fb_shift_left(b, shiftParameter));
    }

    // The barrier stays outside any branch: after a barrier inside a branch,
    // PoCL ran the next branch for every work item, storing past the mask.
    uint d = 0u;
    if (makeBlockAnalysis && inside && makeFallbackAnalysis) {
        const uint bp = fb_word(pBackwardPrev, x, y);
        const uint fp = fb_word(pForwardPrev, x, y);
        const uint fpp = fb_word(pForwardPrevPrev, x, y);
        d = (uint)(fb_sq_dist(fb_vx(b), fb_vy(b), fb_vx(bp) >> shiftParameter, fb_vy(bp) >> shiftParameter) +
                   fb_sq_dist(fb_vx(fpp) >> shiftParameter, fb_vy(fpp) >> shiftParameter,
                              fb_vx(fp) >> shiftParameter, fb_vy(fp) >> shiftParameter));
    }
    difficult[lid] = d >= 32u ? 1u : 0u;
    barrier(CLK_LOCAL_MEM_FENCE);
    if (makeBlockAnalysis && (x & 3) == 0 && inside) {
        const uint count = difficult[lid] + difficult[lid + 1] + difficult[lid + 2] + difficult[lid + 3];
        qor_write_r_u32(pDifficultMask, (int2)(x / 4, y), count >= 2u ? 0xFFFFFFFFu : 0u);
    }

    if (!makeFallbackAnalysis) {
        if (x == 0 && y == 0) {
            pOutFallbackRes[0] = 0u;
            pOutFallbackRes[1] = 0u;
        }
        return;
    }

    uint v[FB_VALUES];
    for (int k = 0; k < FB_VALUES; ++k) v[k] = 0u;
    if (x >= 1 && x < width - 1 && y >= 1 && y < height - 1) {
        const int fx = fb_vx(f), fy = fb_vy(f), bx = fb_vx(b), by = fb_vy(b);
        const uint fl = fb_word(pForward, x - 1, y), fu = fb_word(pForward, x, y - 1);
        const uint bl = fb_word(pBackward, x - 1, y), bu = fb_word(pBackward, x, y - 1);
        const uint fp = fb_word(pForwardPrev, x, y);
        const uint length = (uint)sqrt((float)(fx * fx + fy * fy));
        const int occF = max(abs(fb_vx(fl) - fx), abs(fy - fb_vy(fu)));
        const int occB = max(abs(fb_vx(bl) - bx), abs(by - fb_vy(bu)));
        const uint change =
            (uint)sqrt((float)fb_sq_dist(fx, fy, fb_vx(fp) >> shiftParameter, fb_vy(fp) >> shiftParameter));
        const uint sad = max(fb_word(pForwardInfo, x, y) & 0xFFFFu, fb_word(pBackwardInfo, x, y) & 0xFFFFu);
        const bool nearLR = x < 3 || x > width - 4;
        const bool nearTB = y < 3 || y > height - 4;
        v[0] = 1u;
        v[1] = max(max(abs(fx), abs(fy)), max(abs(bx), abs(by))) > longVectorThresh ? 1u : 0u;
        v[2] = max(occF, occB) > bigOcclusionThresh ? 1u : 0u;
        v[3] = length;
        v[4] = change;
        v[5] = length != 0u ? 1u : 0u;
        v[6] = (length != 0u || change != 0u) ? 1u : 0u;
        v[7] = sad;
        v[8] = nearLR ? sad : 0u;
        v[9] = nearTB ? sad : 0u;
    }
    for (int k = 0; k < FB_VALUES; ++k) sums[k * FB_ITEMS + lid] = v[k];
    barrier(CLK_LOCAL_MEM_FENCE);
    // Item k < FB_VALUES sums value k over the group (unsigned sums: any order gives the same).
    if (lid < FB_VALUES) {
        uint total = 0u;
        for (int i = 0; i < FB_ITEMS; ++i) total += sums[lid * FB_ITEMS + i];
        atomic_add(&pFallbackStatistics[lid], total);
    }
    barrier(CLK_GLOBAL_MEM_FENCE);

    if (lid == 0) {
        const uint groups = get_num_groups(0) * get_num_groups(1);
        lastGroup = atomic_inc(&pFallbackStatistics[11]) == groups - 1u ? 1 : 0;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (!lastGroup) return;
    if (lid == 0)
        fb_decide(pFallbackStatistics, pFallbackAnalysisAcc, pSceneChangeValue[0], width, timeCoef,
                  fallbackStrength, pOutFallbackRes);
    barrier(CLK_GLOBAL_MEM_FENCE);
    pFallbackStatistics[lid] = 0u;
}
