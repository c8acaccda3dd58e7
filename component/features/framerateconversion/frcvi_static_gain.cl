// FRCVI_CalculateStaticGain: one work item per word (four pixels) of the
// blurred low-resolution luma; groups of 8 x 8 items cover 32 x 8 pixels.
// Updates the recursive static history and writes the static gain: 255 on
// static pixels, else how much better a compensated match is than the
// temporal difference.

#define SG_LINEAR (QOR_NORMALIZED | QOR_CLAMP_TO_EDGE | QOR_LINEAR)
#define SG_NEAREST (QOR_CLAMP_TO_EDGE | QOR_NEAREST)

static inline __attribute__((always_inline)) int sg_byte(uint w, int k) { return (int)((w >> (8 * k)) & 0xFFu); }

// Pixel (x, y) of an 8-bit plane seen as words, clamped to its width in pixels.
static inline __attribute__((always_inline)) int sg_pixel(qor_desc d, int widthPixels, int x, int y) {
    const int cx = clamp(x, 0, widthPixels - 1);
    return sg_byte(qor_readi_r_u32_d(d, SG_NEAREST, (int2)(cx >> 2, y)), cx & 3);
}

// min((max - min) * 0.05, 10) of a 3 x 3 neighbourhood's least and greatest.
static inline __attribute__((always_inline)) float sg_spread(int lo, int hi) {
    return fmin((float)(hi - lo) * 0.05f, 10.0f);
}

// The least and greatest of the 3 x 3 neighbourhoods of an item's four pixels
// (x0 = 4 gx to x0 + 3): row y's six pixels from x0 - 1 to x0 + 4 folded in.
typedef struct {
    int lo0, lo1, lo2, lo3, hi0, hi1, hi2, hi3;
} sg_extremes;

static inline __attribute__((always_inline)) void sg_fold_row(sg_extremes* e, qor_desc d, int widthPixels, int x0,
                                                              int y) {
    const int p0 = sg_pixel(d, widthPixels, x0 - 1, y), p1 = sg_pixel(d, widthPixels, x0, y);
    const int p2 = sg_pixel(d, widthPixels, x0 + 1, y), p3 = sg_pixel(d, widthPixels, x0 + 2, y);
    const int p4 = sg_pixel(d, widthPixels, x0 + 3, y), p5 = sg_pixel(d, widthPixels, x0 + 4, y);
    e->lo0 = min(e->lo0, min(min(p0, p1), p2));
    e->lo1 = min(e->lo1, min(min(p1, p2), p3));
    e->lo2 = min(e->lo2, min(min(p2, p3), p4));
    e->lo3 = min(e->lo3, min(min(p3, p4), p5));
    e->hi0 = max(e->hi0, max(max(p0, p1), p2));
    e->hi1 = max(e->hi1, max(max(p1, p2), p3));
    e->hi2 = max(e->hi2, max(max(p2, p3), p4));
    e->hi3 = max(e->hi3, max(max(p3, p4), p5));
}

// One pixel's history step: the new history byte (low bit = static).
static inline __attribute__((always_inline)) int sg_history(int old, float spatial, int temporal) {
    const float t1 = spatial > 1.0f ? spatial + 4.0f : 0.0f;
    const float t2 = spatial > 1.0f ? spatial + 2.0f : 0.0f;
    const float o = qor_floor((float)old * 0.5f);
    int v = (int)fmin(qor_floor(0.25f * (float)temporal + 0.75f * o), 125.0f) * 2;
    const bool moving = (float)temporal >= t1;
    if (moving) v = max(24, v);
    if (!moving && !(qor_floor((float)v * 0.5f) >= t2)) v += 1;
    return v;
}

static inline __attribute__((always_inline)) float sg_gain(qor_desc older, qor_desc newer, float px, float py,
                                                           float fx, float fy, float bx, float by, float a,
                                                           int temporal) {
    const float A = qor_read_r_un8_d(older, SG_LINEAR, (float2)(px + a * fx, py + a * fy)) * 255.0f;
    const float B = qor_read_r_un8_d(newer, SG_LINEAR, (float2)(px - a * fx, py - a * fy)) * 255.0f;
    const float C = qor_read_r_un8_d(older, SG_LINEAR, (float2)(px - a * bx, py - a * by)) * 255.0f;
    const float D = qor_read_r_un8_d(newer, SG_LINEAR, (float2)(px + a * bx, py + a * by)) * 255.0f;
    const float m = fmin(fabs(A - B), fabs(C - D));
    return clamp(255.0f * m / (m + (float)temporal + 28.0f), 0.0f, 255.0f);
}

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void FRCVI_CalculateStaticGain(__global const uchar* pPrev, __global const uchar* pNext,
                               __global const uchar* pPrevNorm, __global const uchar* pNextNorm,
                               __global const uchar* pForwardV, __global const uchar* pBackwardV,
                               __global uchar* pStaticMaskHistory, int pitchInBytes, int width, int height,
                               __global uchar* pStaticMaskGain, int pitchGainInBytes, int blockSize,
                               float downscaleRatio) {
    __local float cacheF[2][64];
    __local float cacheB[2][64];
    const int lx = (int)get_local_id(0), ly = (int)get_local_id(1);
    const int gx = (int)get_global_id(0), gy = (int)get_global_id(1);
    const qor_desc older = qor_load_desc(pPrevNorm);
    const qor_desc newer = qor_load_desc(pNextNorm);
    const qor_desc newerWords = qor_load_desc(pNext);
    const qor_desc olderWords = qor_load_desc(pPrev);
    const int lowW = qor_width_r_un8_d(newer), lowH = newer.height;

    // The 4 x 16 vectors of the group's area, at its odd pixel columns and rows.
    {
        const int e = ly * 8 + lx;
        const int k = e % 16, j = e / 16;
        const float pxl = (float)((int)get_group_id(0) * 32 + 2 * k + 1);
        const float pyl = (float)((int)get_group_id(1) * 8 + 2 * j + 1);
        const int2 field = qor_size_rg_sn16(pForwardV);
        const float2 at = (float2)(pxl * downscaleRatio / (float)(field.x * blockSize),
                                   pyl * downscaleRatio / (float)(field.y * blockSize));
        const float2 f = qor_read_rg_sn16(pForwardV, SG_LINEAR, at);
        const float2 b = qor_read_rg_sn16(pBackwardV, SG_LINEAR, at);
        cacheF[0][e] = f.x * 512.0f / (float)lowW;
        cacheF[1][e] = f.y * 512.0f / (float)lowH;
        cacheB[0][e] = b.x * 512.0f / (float)lowW;
        cacheB[1][e] = b.y * 512.0f / (float)lowH;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (gx >= width || gy >= height) return;

    __global uint* history = (__global uint*)(pStaticMaskHistory + (size_t)gy * (size_t)pitchInBytes);
    __global uint* gain = (__global uint*)(pStaticMaskGain + (size_t)gy * (size_t)pitchGainInBytes);
    const uint oldWord = history[gx];
    const uint newerWord = qor_readi_r_u32_d(newerWords, SG_NEAREST, (int2)(gx, gy));
    const uint olderWord = qor_readi_r_u32_d(olderWords, SG_NEAREST, (int2)(gx, gy));
    const float a = 0.5f / downscaleRatio * 0.5f;
    const float py = ((float)gy + 0.5f) / (float)lowH;
    sg_extremes ext = {255, 255, 255, 255, 0, 0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
        sg_fold_row(&ext, newerWords, lowW, 4 * gx, clamp(gy + dy, 0, newerWords.height - 1));
    uint historyWord = 0u, gainWord = 0u;
    for (int i = 0; i < 4; ++i) {
        const int x = 4 * gx + i;
        const int temporal = abs(sg_byte(newerWord, i) - sg_byte(olderWord, i));
        const int lo = i == 0 ? ext.lo0 : i == 1 ? ext.lo1 : i == 2 ? ext.lo2 : ext.lo3;
        const int hi = i == 0 ? ext.hi0 : i == 1 ? ext.hi1 : i == 2 ? ext.hi2 : ext.hi3;
        const int v = sg_history(sg_byte(oldWord, i), sg_spread(lo, hi), temporal);
        historyWord |= (uint)v << (8 * i);
        const int slot = (ly / 2) * 16 + 2 * lx + i / 2;
        const float px = ((float)x + 0.5f) / (float)lowW;
        const float g = sg_gain(older, newer, px, py, cacheF[0][slot], cacheF[1][slot], cacheB[0][slot],
                                cacheB[1][slot], a, temporal);
        const uint staticValue = (v & 1) ? 255u : 0u;
        gainWord |= max(staticValue, (uint)g) << (8 * i);
    }
    history[gx] = historyWord;
    gain[gx] = gainWord;
}
