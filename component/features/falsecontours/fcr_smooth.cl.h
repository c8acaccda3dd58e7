// The false-contour smoothing of one 4 x 4 block, shared by the kernels
// (compiled in front of them) and their CPU twins: OpenCL C and C++ alike,
// over planes given as their first row and pitch, a window of block means
// and a tile of first-blend values, so both give the same bits.
#ifndef PIXMILL_FCR_SMOOTH_CL_H
#define PIXMILL_FCR_SMOOTH_CL_H

#ifdef __OPENCL_VERSION__
#define FCR_SFN static inline __attribute__((always_inline))
// Helpers of the per-block path at the picture's edges: called, not inlined,
// so that a kernel's compile makes one copy of them.
#define FCR_EDGE_FN static __attribute__((noinline))
#define FCR_GLOBAL __global
#define FCR_LOCAL __local
#define FCR_SQRT sqrt
typedef uchar fcr_byte;
typedef ulong fcr_ulong;
#else
#include <cmath>
namespace oxa {
#define FCR_SFN inline
#define FCR_EDGE_FN inline
#define FCR_GLOBAL
#define FCR_LOCAL
#define FCR_SQRT std::sqrt
typedef unsigned char fcr_byte;
typedef unsigned long long fcr_ulong;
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

// Whether block (bx, by) lies wholly inside the picture.
FCR_SFN int fcr_whole_block(FcrPlane p, int bx, int by) { return 4 * bx + 3 < p.width && 4 * by + 3 < p.height; }

// The block's 16 samples row by row; those outside the picture take the nearest one's.
FCR_SFN void fcr_block_samples(FcrPlane p, int bx, int by, int* q) {
    if (fcr_whole_block(p, bx, by)) {
        FCR_GLOBAL const fcr_byte* r = p.rows + (long)(4 * by) * p.pitch + (long)(4 * bx) * p.step + p.component;
        for (int i = 0; i < 16; ++i) q[i] = r[(long)(i / 4) * p.pitch + (i % 4) * p.step];
    } else {
        for (int i = 0; i < 16; ++i) q[i] = fcr_sample(p, 4 * bx + i % 4, 4 * by + i / 4);
    }
}

// The block's mean, rounded halves up; blocks outside take the nearest one's.
// A whole block is summed row by row straight from the plane.
FCR_SFN int fcr_block_mean(FcrPlane p, int bx, int by) {
    const int cx = fcr_imax(0, fcr_imin(bx, fcr_blocks_across(p) - 1));
    const int cy = fcr_imax(0, fcr_imin(by, fcr_blocks_down(p) - 1));
    int sum = 0;
    if (fcr_whole_block(p, cx, cy)) {
        FCR_GLOBAL const fcr_byte* r = p.rows + (long)(4 * cy) * p.pitch + (long)(4 * cx) * p.step + p.component;
        for (int j = 0; j < 4; ++j, r += p.pitch) sum += r[0] + r[p.step] + r[2 * p.step] + r[3 * p.step];
    } else {
        int q[16];
        fcr_block_samples(p, cx, cy, q);
        for (int i = 0; i < 16; ++i) sum += q[i];
    }
    return (sum + 8) / 16;
}

// Block means of a window of blocks: block (bx, by) at at[(by - by0) * cols + bx - bx0].
typedef struct {
    FCR_LOCAL const fcr_byte* at;
    int cols, bx0, by0;
} FcrMeans;

FCR_SFN int fcr_mean(FcrMeans m, int bx, int by) { return m.at[(by - m.by0) * m.cols + bx - m.bx0]; }

// Entries first, first + stride, ... of the window's cols x rows means.
FCR_SFN void fcr_fill_means(FcrPlane p, FCR_LOCAL fcr_byte* at, int cols, int rows, int bx0, int by0, int first,
                            int stride) {
    for (int k = first; k < cols * rows; k += stride)
        at[k] = (fcr_byte)fcr_block_mean(p, bx0 + k % cols, by0 + k / cols);
}

// A tile's first-blend values: pixel (x, y) at at[(y - y0) * FCR_TILE_WIDTH + x - x0].
#define FCR_TILE_WIDTH 64
#define FCR_TILE_HEIGHT 16
typedef struct {
    FCR_LOCAL float* at;
    int x0, y0;
} FcrTile;

FCR_SFN int fcr_half_width(int s) { return s <= 20 ? 3 : (s <= 75 ? 4 : 5); }
FCR_SFN float fcr_sl(int s) { return (float)fcr_imax(1, fcr_imin(s, 100)) / 100.0f; }

// The low-pass source column of x: outside 0 .. mapWidth - 1 moved by 4, then
// clamped into the map (which only a map narrower than 4 entries needs).
FCR_SFN int fcr_lpf_column(int x, int mapWidth) {
    return fcr_imax(0, fcr_imin(x < 0 ? x + 4 : (x > mapWidth - 1 ? x - 4 : x), mapWidth - 1));
}

// Row y of a map of rows mapPitch bytes apart, clamped to its rows.
FCR_SFN FCR_GLOBAL const float* fcr_map_row(FCR_GLOBAL const float* map, int mapPitch, int y, int mapHeight) {
    return (FCR_GLOBAL const float*)((FCR_GLOBAL const fcr_byte*)map +
                                     (long)fcr_imax(0, fcr_imin(y, mapHeight - 1)) * mapPitch);
}

// Entry (x, y) of the luma map's low-pass: the mean of the entries in rows
// y - 2 .. y + 1 and columns x - 2 .. x + 1 of the detection's map, summed
// row by row in that order.
FCR_SFN float fcr_low_pass(FCR_GLOBAL const float* map, int mapPitch, int mapWidth, int mapHeight, int x, int y) {
    float sum = 0.0f;
    for (int j = -2; j < 2; ++j) {
        FCR_GLOBAL const float* row = fcr_map_row(map, mapPitch, y + j, mapHeight);
        for (int i = -2; i < 2; ++i) sum += row[fcr_lpf_column(x + i, mapWidth)];
    }
    return sum / 16.0f;
}

// One block: its samples, the weight and the first blend.
typedef struct {
    int q[16];
    float u[16];
    float a2;
} FcrBlock;

// Bin k (0 .. 16) of a histogram of byte counters.
FCR_SFN int fcr_bin(fcr_ulong lowBins, fcr_ulong highBins, int top, int k) {
    return k < 16 ? (int)(((k < 8 ? lowBins : highBins) >> (8 * (k & 7))) & 255) : top;
}

// alpha of a map entry for a block of the given spread.
FCR_SFN float fcr_alpha(float entry, int spread) {
    return (entry != entry || entry < 0.0f || entry > 3.0e38f || spread > 6) ? 0.0f : entry;
}

// The block's samples smoothed over the means of radius R, dithered and blended
// by a2 (luma: min(2 alpha, 1); chroma: min(2 sqrt(alpha), 1)); entry is its map entry.
FCR_EDGE_FN FcrBlock fcr_first_blend(FcrPlane p, FcrMeans means, float entry, FCR_GLOBAL const float* dither,
                                     int bx, int by, int s, int luma) {
    FcrBlock b;
    fcr_block_samples(p, bx, by, b.q);
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        lo = fcr_imin(lo, b.q[i]);
        hi = fcr_imax(hi, b.q[i]);
    }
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
    // Byte counters of the means from base up, bins 0 .. 7 and 8 .. 15 in
    // one word each, and bin 16 (the windows reach no higher bin).
    const int base = fcr_imax(0, fcr_imin(lo - 5, 239));
    fcr_ulong lowBins = 0, highBins = 0;
    int top = 0;
    for (int j = -R; j <= R; ++j)
        for (int i = -R; i <= R; ++i) {
            const int k = fcr_mean(means, bx + i, by + j) - base;
            const fcr_ulong one = (fcr_ulong)1 << (8 * (k & 7));
            lowBins += (unsigned)k < 8u ? one : 0;
            highBins += (unsigned)(k - 8) < 8u ? one : 0;
            top += k == 16;
        }
    // The smoothed value of each centre bin 5 .. 11 that the block's samples
    // take (-1 where no mean was counted), the window sliding by one bin.
    const int w = fcr_half_width(s);
    int num = 0, den = 0;
    for (int k = 5 - w; k <= 5 + w; ++k) {
        const int n = fcr_bin(lowBins, highBins, top, k);
        num += k * n;
        den += n;
    }
    float centre[7];
    const int last = fcr_imin(fcr_imax(hi - base, 5), 11);  // the block's highest centre bin
    for (int c = 5; c <= last; ++c) {
        if (c > 5) {
            const int in = fcr_bin(lowBins, highBins, top, c + w), out = fcr_bin(lowBins, highBins, top, c - 1 - w);
            num += (c + w) * in - (c - 1 - w) * out;
            den += in - out;
        }
        centre[c - 5] = den > 0 ? (float)base + (float)num / (float)den : -1.0f;
    }
    for (int i = 0; i < 16; ++i) {
        const int q = b.q[i];
        const int c = fcr_imax(q - base, 5);
        const float m = c <= 11 && centre[c - 5] >= 0.0f ? centre[c - 5] : (float)q;
        const int x = 4 * bx + i % 4, y = 4 * by + i / 4;
        const float v = m + dither[(y & 15) * 16 + (x & 15)];
        b.u[i] = b.a2 * v + (1.0f - b.a2) * (float)q;
    }
    return b;
}

// Keeps the block's first-blend values in its tile.
FCR_SFN void fcr_keep_first_blend(FcrTile tile, const FcrBlock* b, int bx, int by) {
    for (int i = 0; i < 16; ++i) tile.at[(4 * by + i / 4 - tile.y0) * FCR_TILE_WIDTH + 4 * bx + i % 4 - tile.x0] = b->u[i];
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

// Seams of the block's four values first, first + stride, ... with the
// neighbour's (nx, ny) values facing, facing + stride, ... of its first
// blend, or with its mean when it lies in another tile or outside the picture.
FCR_SFN void fcr_seam(FcrPlane p, FcrMeans means, FcrTile tile, float* u, int bx, int by, int nx, int ny, int first,
                      int facing, int stride) {
    if (fcr_same_tile(p, bx, by, nx, ny)) {
        FCR_LOCAL const float* n = tile.at + (4 * ny - tile.y0) * FCR_TILE_WIDTH + 4 * nx - tile.x0;
        for (int k = 0; k < 4; ++k) {
            const int f = facing + k * stride;
            u[first + k * stride] = fcr_seam_value(u[first + k * stride], n[f / 4 * FCR_TILE_WIDTH + f % 4]);
        }
    } else {
        const float n = (float)fcr_mean(means, nx, ny);
        for (int k = 0; k < 4; ++k) u[first + k * stride] = fcr_seam_value(u[first + k * stride], n);
    }
}

// The luma block's output bytes from its weight a2 and the first blends of
// the tile: seams with its neighbours, second blend.
FCR_SFN void fcr_luma_block(FcrPlane p, FcrMeans means, FcrTile tile, float a2, int bx, int by, int* out) {
    int q[16];
    fcr_block_samples(p, bx, by, q);
    if (!(a2 > 0.0f)) {
        for (int i = 0; i < 16; ++i) out[i] = q[i];
        return;
    }
    FCR_LOCAL const float* first = tile.at + (4 * by - tile.y0) * FCR_TILE_WIDTH + 4 * bx - tile.x0;
    float u[16];
    for (int i = 0; i < 16; ++i) u[i] = first[i / 4 * FCR_TILE_WIDTH + i % 4];
    fcr_seam(p, means, tile, u, bx, by, bx, by - 1, 0, 12, 1);
    fcr_seam(p, means, tile, u, bx, by, bx, by + 1, 12, 0, 1);
    fcr_seam(p, means, tile, u, bx, by, bx - 1, by, 0, 3, 4);
    fcr_seam(p, means, tile, u, bx, by, bx + 1, by, 3, 0, 4);
    for (int i = 0; i < 16; ++i) out[i] = fcr_out_byte(a2 * u[i] + (1.0f - a2) * (float)q[i]);
}

// Writes the block's values that lie inside the picture into dst, rows dstPitch apart.
FCR_EDGE_FN void fcr_write_block(FCR_GLOBAL fcr_byte* dst, int dstPitch, FcrPlane p, int bx, int by,
                                 const int* out) {
    FCR_GLOBAL fcr_byte* r = dst + (long)(4 * by) * dstPitch + (long)(4 * bx) * p.step + p.component;
    if (fcr_whole_block(p, bx, by)) {
        for (int i = 0; i < 16; ++i) r[(long)(i / 4) * dstPitch + (i % 4) * p.step] = (fcr_byte)out[i];
        return;
    }
    for (int i = 0; i < 16; ++i)
        if (4 * bx + i % 4 < p.width && 4 * by + i / 4 < p.height)
            r[(long)(i / 4) * dstPitch + (i % 4) * p.step] = (fcr_byte)out[i];
}

// One component's block of four pairs: smoothed, dithered and blended once.
FCR_SFN void fcr_chroma_block(FcrPlane p, FcrMeans means, FCR_GLOBAL const float* map, int mapPitch,
                              FCR_GLOBAL const float* dither, int bx, int by, int s, int tweak, int* out) {
    const float entry =
        *((FCR_GLOBAL const float*)((FCR_GLOBAL const fcr_byte*)map + (long)by * mapPitch) + 2 * bx + p.component);
    const FcrBlock b = fcr_first_blend(p, means, entry, dither, bx, by, s, 0);
    for (int i = 0; i < 16; ++i) out[i] = tweak ? 128 : (b.a2 > 0.0f ? fcr_out_byte(b.u[i]) : b.q[i]);
}

#ifndef __OPENCL_VERSION__
}  // namespace oxa
#endif

#endif
