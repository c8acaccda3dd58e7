// The false-contour smoothing of one 4 x 4 block, shared by the kernels
// (compiled in front of them) and their CPU twins: OpenCL C and C++ alike,
// over planes given as their first row and pitch, so both give the same bits.
#ifndef PIXMILL_FCR_SMOOTH_CL_H
#define PIXMILL_FCR_SMOOTH_CL_H

#ifdef __OPENCL_VERSION__
#define FCR_SFN static inline __attribute__((always_inline))
#define FCR_GLOBAL __global
#define FCR_SQRT sqrt
typedef uchar fcr_byte;
#else
#include <cmath>
namespace oxa {
#define FCR_SFN inline
#define FCR_GLOBAL
#define FCR_SQRT std::sqrt
typedef unsigned char fcr_byte;
#endif

// A plane of bytes: row 0, pitch, and the picture's size in samples.
typedef struct {
    FCR_GLOBAL const fcr_byte* rows;
    int pitch, width, height;
    int step;  // bytes between samples of one component (2 for chroma)
    int component;
} FcrPlane;

FCR_SFN int fcr_imin(int a, int b) { return a < b ? a : b; }
FCR_SFN int fcr_imax(int a, int b) { return a > b ? a : b; }
FCR_SFN float fcr_fmin(float a, float b) { return a < b ? a : b; }

// Sample x of row y, both clamped into the picture.
FCR_SFN int fcr_sample(FcrPlane p, int x, int y) {
    const int cx = fcr_imax(0, fcr_imin(x, p.width - 1));
    const int cy = fcr_imax(0, fcr_imin(y, p.height - 1));
    return p.rows[(long)cy * p.pitch + (long)cx * p.step + p.component];
}

FCR_SFN int fcr_blocks_across(FcrPlane p) { return (p.width + 3) / 4; }
FCR_SFN int fcr_blocks_down(FcrPlane p) { return (p.height + 3) / 4; }

// The block's mean, rounded halves up; blocks outside take the nearest one's.
FCR_SFN int fcr_block_mean(FcrPlane p, int bx, int by) {
    bx = fcr_imax(0, fcr_imin(bx, fcr_blocks_across(p) - 1));
    by = fcr_imax(0, fcr_imin(by, fcr_blocks_down(p) - 1));
    int sum = 0;
    for (int i = 0; i < 16; ++i) sum += fcr_sample(p, 4 * bx + i % 4, 4 * by + i / 4);
    return (sum + 8) / 16;
}

FCR_SFN int fcr_half_width(int s) { return s <= 20 ? 3 : (s <= 75 ? 4 : 5); }
FCR_SFN float fcr_sl(int s) { return (float)fcr_imax(1, fcr_imin(s, 100)) / 100.0f; }

// One block: its samples, the weight, the first blend and the means.
typedef struct {
    int q[16];
    float u[16];
    float a2;
    int mean;
} FcrBlock;

// alpha of a map entry for a block of the given spread.
FCR_SFN float fcr_alpha(float entry, int spread) {
    return (entry != entry || entry < 0.0f || entry > 3.0e38f || spread > 6) ? 0.0f : entry;
}

// The block's samples smoothed over the means of radius R, dithered and blended
// by a2 (luma: min(2 alpha, 1); chroma: min(2 sqrt(alpha), 1)).
FCR_SFN FcrBlock fcr_first_blend(FcrPlane p, FCR_GLOBAL const float* map, int mapPitch, int entryX,
                                 FCR_GLOBAL const float* dither, int bx, int by, int s, int luma) {
    FcrBlock b;
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        b.q[i] = fcr_sample(p, 4 * bx + i % 4, 4 * by + i / 4);
        lo = fcr_imin(lo, b.q[i]);
        hi = fcr_imax(hi, b.q[i]);
    }
    b.mean = fcr_block_mean(p, bx, by);
    const float entry = *((FCR_GLOBAL const float*)((FCR_GLOBAL const fcr_byte*)map + (long)by * mapPitch) + entryX);
    const float alpha = fcr_alpha(entry, hi - lo);
    const float sl = fcr_sl(s);
    int R;
    if (luma)
        R = 1 + (alpha >= 1.0f - 0.84f * sl) + (alpha >= 1.1f - 0.62f * sl) + (alpha >= 1.2f - 0.56f * sl);
    else
        R = 1 + (alpha >= 1.0f - 0.52f * sl);
    const float twice = luma ? 2.0f * alpha : 2.0f * FCR_SQRT(alpha);
    b.a2 = s != 0 ? fcr_fmin(twice, 1.0f) : 0.0f;
    if (!(b.a2 > 0.0f)) {
        for (int i = 0; i < 16; ++i) b.u[i] = (float)b.q[i];
        return b;
    }
    const int base = fcr_imax(0, fcr_imin(lo - 5, 239));
    int bins[19];
    for (int k = 0; k < 19; ++k) bins[k] = 0;
    for (int j = -R; j <= R; ++j)
        for (int i = -R; i <= R; ++i) {
            const int k = fcr_block_mean(p, bx + i, by + j) - base;
            if (k >= 0 && k <= 18) ++bins[k];
        }
    const int w = fcr_half_width(s);
    for (int i = 0; i < 16; ++i) {
        const int q = b.q[i];
        const int c = fcr_imax(q - base, 5);
        float m = (float)q;
        if (c <= 11) {
            int num = 0, den = 0;
            for (int k = c - w; k <= c + w; ++k) {
                num += k * bins[k];
                den += bins[k];
            }
            if (den > 0) m = (float)base + (float)num / (float)den;
        }
        const int x = 4 * bx + i % 4, y = 4 * by + i / 4;
        const float v = m + dither[(y & 15) * 16 + (x & 15)];
        b.u[i] = b.a2 * v + (1.0f - b.a2) * (float)q;
    }
    return b;
}

FCR_SFN float fcr_seam_value(float u, float n) {
    const float h = (u + n) / 2.0f;
    return h < u - 1.0f ? u - 1.0f : (h > u + 1.0f ? u + 1.0f : h);
}

FCR_SFN int fcr_out_byte(float z) { return (int)fcr_fmin(z + 0.50005f, 255.0f); }

// Whether the neighbour (nx, ny) of block (bx, by) lies in the block's 64 x 16
// tile and inside the picture, so that the seam pass uses its values.
FCR_SFN int fcr_same_tile(FcrPlane p, int bx, int by, int nx, int ny) {
    return nx >= 0 && ny >= 0 && nx / 16 == bx / 16 && ny / 4 == by / 4 && nx < p.width / 4 && 4 * ny < p.height;
}

// The neighbour's first-blend values, or its mean everywhere when it lies
// in another tile or outside the picture.
FCR_SFN FcrBlock fcr_neighbour(FcrPlane p, FCR_GLOBAL const float* map, int mapPitch, FCR_GLOBAL const float* dither,
                               int bx, int by, int nx, int ny, int s) {
    if (fcr_same_tile(p, bx, by, nx, ny)) return fcr_first_blend(p, map, mapPitch, nx, dither, nx, ny, s, 1);
    FcrBlock b;
    const float mean = (float)fcr_block_mean(p, nx, ny);
    for (int i = 0; i < 16; ++i) b.u[i] = mean;
    return b;
}

// The luma block's output bytes: first blend, seams with its neighbours, second blend.
FCR_SFN void fcr_luma_block(FcrPlane p, FCR_GLOBAL const float* map, int mapPitch, FCR_GLOBAL const float* dither,
                            int bx, int by, int s, int* out) {
    FcrBlock b = fcr_first_blend(p, map, mapPitch, bx, dither, bx, by, s, 1);
    if (b.a2 > 0.0f) {
        const FcrBlock top = fcr_neighbour(p, map, mapPitch, dither, bx, by, bx, by - 1, s);
        const FcrBlock bottom = fcr_neighbour(p, map, mapPitch, dither, bx, by, bx, by + 1, s);
        const FcrBlock left = fcr_neighbour(p, map, mapPitch, dither, bx, by, bx - 1, by, s);
        const FcrBlock right = fcr_neighbour(p, map, mapPitch, dither, bx, by, bx + 1, by, s);
        for (int c = 0; c < 4; ++c) {
            b.u[c] = fcr_seam_value(b.u[c], top.u[12 + c]);
            b.u[12 + c] = fcr_seam_value(b.u[12 + c], bottom.u[c]);
        }
        for (int r = 0; r < 4; ++r) {
            b.u[4 * r] = fcr_seam_value(b.u[4 * r], left.u[4 * r + 3]);
            b.u[4 * r + 3] = fcr_seam_value(b.u[4 * r + 3], right.u[4 * r]);
        }
    }
    for (int i = 0; i < 16; ++i)
        out[i] = b.a2 > 0.0f ? fcr_out_byte(b.a2 * b.u[i] + (1.0f - b.a2) * (float)b.q[i]) : b.q[i];
}

// One component's block of four pairs: smoothed, dithered and blended once.
FCR_SFN void fcr_chroma_block(FcrPlane p, FCR_GLOBAL const float* map, int mapPitch, FCR_GLOBAL const float* dither,
                              int bx, int by, int s, int tweak, int* out) {
    const FcrBlock b = fcr_first_blend(p, map, mapPitch, 2 * bx + p.component, dither, bx, by, s, 0);
    for (int i = 0; i < 16; ++i) out[i] = tweak ? 128 : (b.a2 > 0.0f ? fcr_out_byte(b.u[i]) : b.q[i]);
}

#ifndef __OPENCL_VERSION__
}  // namespace oxa
#endif

#endif
