// False-contour smoothing: a work-group per 16 x FCR_GROUP_ROWS blocks (luma:
// four 64 x 16 tiles, one above the other), one work item per U and V block
// of four pairs, or per luma block row (below). Each group first computes the
// block means of its blocks and margin into local memory, then each block's
// first blend (luma: kept in local memory for the seam pass of its
// neighbours). Only samples inside the picture are written; dstLeft,
// dstRight compare with the block's column in words, dstTop, dstBottom with
// its first row.

// Blocks of margin around the group's blocks whose means the neighbourhoods
// read, and the number of means of the group's blocks with such a margin.
#define FCR_GROUP_ROWS 16
#define FCR_Y_MARGIN 4
#define FCR_UV_MARGIN 2
#define FCR_MEAN_COUNT(margin) ((16 + 2 * (margin)) * (FCR_GROUP_ROWS + 2 * (margin)))

FCR_SFN FcrPlane fcr_plane(__global const uchar* img, int width, int height, int step, int component) {
    FcrPlane p;
    p.rows = qor_row(img, 0);
    p.pitch = qor_pitch(img);
    p.width = width;
    p.height = height;
    p.step = step;
    p.component = component;
    return p;
}

FCR_SFN FcrMeans fcr_means_window(__local const uchar* at, int cols, int bx0, int by0) {
    FcrMeans m;
    m.at = at;
    m.cols = cols;
    m.bx0 = bx0;
    m.by0 = by0;
    return m;
}

// Luma: a work-group of FCR_GROUP_ROWS items, each making one block row of
// FCR_SPAN blocks (a 64-pixel span, four pixel rows) in loops of its own over
// the span's blocks, which the compiler vectorises across blocks; its blocks'
// map entries are the low-pass of the detection's luma map there. A span of
// whole blocks inside the destination reads and writes straight; the others
// take the per-block functions.
#define FCR_SPAN 16

// Means of margin rows t = first, first + stride, ... of the group's window,
// each row's whole blocks summed in a loop across the row (step: the plane's
// bytes between samples, a constant). A whole block's row is one 32-bit word
// of luma or one 64-bit word of chroma (rows start on 8 bytes), its samples
// added in the word's 16-bit lanes: bytes loaded one by one each went into
// its vector lane by itself.
FCR_SFN FcrMeans fcr_span_means(FcrPlane p, __local uchar* restrict at, int margin, int first, int stride,
                                const int step) {
    const int cols = FCR_SPAN + 2 * margin, rows = FCR_GROUP_ROWS + 2 * margin;
    const int bx0 = (int)get_group_id(0) * FCR_SPAN - margin, by0 = (int)get_group_id(1) * FCR_GROUP_ROWS - margin;
    const int cLo = fcr_imin(fcr_imax(0, -bx0), cols), cHi = fcr_imax(cLo, fcr_imin(cols, p.width / 4 - bx0));
    for (int t = first; t < rows; t += stride) {
        __local uchar* restrict row = at + t * cols;
        const int cy = fcr_imax(0, fcr_imin(by0 + t, fcr_blocks_down(p) - 1));
        if (4 * cy + 3 >= p.height) {
            for (int c = 0; c < cols; ++c) row[c] = (uchar)fcr_block_mean(p, bx0 + c, by0 + t);
            continue;
        }
        for (int c = 0; c < cLo; ++c) row[c] = (uchar)fcr_block_mean(p, bx0 + c, by0 + t);
        __global const uint* restrict r0 = (__global const uint*)(p.rows + (long)(4 * cy) * p.pitch);
        __global const uint* restrict r1 = (__global const uint*)((__global const uchar*)r0 + p.pitch);
        __global const uint* restrict r2 = (__global const uint*)((__global const uchar*)r1 + p.pitch);
        __global const uint* restrict r3 = (__global const uint*)((__global const uchar*)r2 + p.pitch);
        const uint shift = 8 * p.component;
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int c = cLo; c < cHi; ++c) {
            const int x = (bx0 + c) * step;
            uint halves;
            if (step == 1) {
                const uint m = 0x00FF00FFu;
                halves = (r0[x] & m) + ((r0[x] >> 8) & m) + (r1[x] & m) + ((r1[x] >> 8) & m) + (r2[x] & m) +
                         ((r2[x] >> 8) & m) + (r3[x] & m) + ((r3[x] >> 8) & m);
            } else {
                // Read as two 32-bit words, the compiler gathered them.
                const ulong m = 0x00FF00FF00FF00FFul, pairs = 0x0000FFFF0000FFFFul;
                const int w = bx0 + c;
                const ulong lanes = ((((__global const ulong*)r0)[w] >> shift) & m) +
                                    ((((__global const ulong*)r1)[w] >> shift) & m) +
                                    ((((__global const ulong*)r2)[w] >> shift) & m) +
                                    ((((__global const ulong*)r3)[w] >> shift) & m);
                const ulong two = (lanes & pairs) + ((lanes >> 16) & pairs);
                halves = (uint)(two & 0xFFFFu) | (uint)(two >> 32) << 16;
            }
            const int sum = (int)((halves & 0xFFFFu) + (halves >> 16));
            row[c] = (uchar)((sum + 8) / 16);
        }
        for (int c = cHi; c < cols; ++c) row[c] = (uchar)fcr_block_mean(p, bx0 + c, by0 + t);
    }
    return fcr_means_window(at, cols, bx0, by0);
}

// A span of whole blocks of one plane: the words of its first block's rows,
// the bits by which its component lies into a word, the mean of its first
// block in the group's window (cols means a row), the filter's strength and
// half width, and its blocks.
typedef struct {
    __global const uint* restrict r0;
    __global const uint* restrict r1;
    __global const uint* restrict r2;
    __global const uint* restrict r3;
    uint shift;
    __local const uchar* restrict means;
    int cols, s, w, n;
} FcrSpan;

FCR_SFN FcrSpan fcr_span(FcrPlane p, FcrMeans means, int bx0, int by, int n, int s) {
    FcrSpan sp;
    __global const uchar* row = p.rows + (long)(4 * by) * p.pitch + (long)(4 * bx0) * p.step;
    sp.r0 = (__global const uint*)row;
    sp.r1 = (__global const uint*)(row + p.pitch);
    sp.r2 = (__global const uint*)(row + 2 * p.pitch);
    sp.r3 = (__global const uint*)(row + 3 * p.pitch);
    sp.shift = 8 * p.component;
    sp.means = means.at + (by - means.by0) * means.cols + bx0 - means.bx0;
    sp.cols = means.cols;
    sp.s = s;
    sp.w = fcr_half_width(s);
    sp.n = n;
    return sp;
}

// Sample i (0 .. 15, row by row) of the span's block b, samples step bytes
// apart, taken from its row's words (a block's row is one word of luma, two
// of chroma): bytes loaded one by one at 8 bytes a block left the chroma
// loops' last 8 blocks to scalar code.
#define FCR_SPAN_Q(sp, i, step)                                                                                 \
    ((int)((((i) < 4 ? (sp).r0 : ((i) < 8 ? (sp).r1 : ((i) < 12 ? (sp).r2 : (sp).r3)))[b * (step) + (i) % 4 * (step) / 4] >> \
            (8 * ((i) % 4 * (step) % 4) + (sp).shift)) & 255u))

// The weights, histogram bases and radii (-1: no histogram) of the span's
// blocks from their map entries, one a block (as fcr_first_blend); returns
// the widest radius.
FCR_SFN int fcr_span_weights(FcrSpan sp, const float* restrict entries, const int step, const int luma, float* a2s,
                             int* bases, int* radii) {
    const float sl = fcr_sl(sp.s);
#pragma clang loop vectorize_width(8) interleave_count(1)
    for (int b = 0; b < sp.n; ++b) {
        int lo = FCR_SPAN_Q(sp, 0, step), hi = lo;
#pragma unroll
        for (int i = 1; i < 16; ++i) {
            const int q = FCR_SPAN_Q(sp, i, step);
            lo = fcr_imin(q, lo);
            hi = fcr_imax(q, hi);
        }
        const float alpha = fcr_alpha(entries[b], hi - lo);
        const int R = luma ? 1 + (alpha >= 1.0f - 0.84f * sl) + (alpha >= 1.1f - 0.62f * sl) + (alpha >= 1.2f - 0.56f * sl)
                           : 1 + (alpha >= 1.0f - 0.52f * sl);
        const float twice = luma ? 2.0f * alpha : 2.0f * __builtin_sqrtf(alpha);
        const float a2 = sp.s != 0 ? fcr_fmin(twice, 1.0f) : 0.0f;
        a2s[b] = a2;
        bases[b] = fcr_imin(fcr_imax(lo - 5, 0), 239);
        radii[b] = a2 > 0.0f ? R : -1;
    }
    int widest = -1;
    for (int b = 0; b < sp.n; ++b) widest = fcr_imax(radii[b], widest);
    return widest;
}

// Bin k (0 .. 16) of byte counters in four words (bins 0 .. 3, 4 .. 7, ...) and bin 16.
FCR_SFN int fcr_bin4(int w0, int w1, int w2, int w3, int top, int k) {
    const int word = k < 4 ? w0 : (k < 8 ? w1 : (k < 12 ? w2 : w3));
    return k < 16 ? (word >> (8 * (k & 3))) & 255 : top;
}

// The dither of the span's samples, row by row: each row's 16 values once
// every 16 columns (indexed by x & 15, they were gathered one by one).
FCR_SFN void fcr_span_dither(__global const float* restrict dither, int by, float (*dith)[4 * FCR_SPAN]) {
    for (int j = 0; j < 4; ++j) {
        __global const float* restrict row = dither + ((4 * by + j) & 15) * 16;
        for (int x0 = 0; x0 < 4 * FCR_SPAN; x0 += 16)
            for (int x = 0; x < 16; ++x) dith[j][x0 + x] = row[x];
    }
}

// Counts of the means of the span's blocks' neighbourhoods from their bases
// up: bins 0 .. 15 a byte each in four words (w[0] bins 0 .. 3, ...), bin 16
// in w[4]; rows -widest .. widest, columns -reach .. reach (reach at least
// widest, a constant), a ring beyond a block's radius counting nothing.
FCR_SFN void fcr_span_count(FcrSpan sp, const int* bases, const int* radii, int widest, const int reach,
                            int (*w)[FCR_SPAN]) {
    for (int b = 0; b < FCR_SPAN; ++b) w[0][b] = w[1][b] = w[2][b] = w[3][b] = w[4][b] = 0;
    for (int j = -widest; j <= widest; ++j) {
        const int aj = j < 0 ? -j : j;
        __local const uchar* restrict row = sp.means + j * sp.cols;
        // The row's means copied once per column offset: read straight from
        // the row, the compiler carries the overlapping loads from one block
        // to the next, which keeps the chroma loop scalar.
        uchar shifted[2 * FCR_Y_MARGIN + 1][FCR_SPAN];
        for (int i = -reach; i <= reach; ++i)
            for (int b = 0; b < FCR_SPAN; ++b) shifted[i + reach][b] = row[b + i];
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int b = 0; b < sp.n; ++b) {
            const int base = bases[b], R = radii[b];
            int w0 = w[0][b], w1 = w[1][b], w2 = w[2][b], w3 = w[3][b], top = w[4][b];
#pragma unroll
            for (int i = -reach; i <= reach; ++i) {
                const int ring = (i < 0 ? -i : i) > aj ? (i < 0 ? -i : i) : aj;
                const int k = (int)shifted[i + reach][b] - (ring <= R ? base : 1024);
                const int word = k >> 2, one = 1 << (8 * (k & 3));
                w0 += word == 0 ? one : 0;
                w1 += word == 1 ? one : 0;
                w2 += word == 2 ? one : 0;
                w3 += word == 3 ? one : 0;
                top += k == 16 ? 1 : 0;
            }
            w[0][b] = w0;
            w[1][b] = w1;
            w[2][b] = w2;
            w[3][b] = w3;
            w[4][b] = top;
        }
    }
}

// The first blends of the span's blocks (as fcr_first_blend) from their
// bases, weights and counts: luma keeps them in its tile rows own, chroma
// writes its output bytes (128 where tweak is set) into its rows out0 ..
// out3 (rows of one array made the compiler halve the loop's lanes).
FCR_SFN void fcr_span_first_blends(FcrSpan sp, const int* bases, const float* a2s, const int (*counts)[FCR_SPAN],
                                   const float (*dith)[4 * FCR_SPAN], const int step, const int luma,
                                   __local float* restrict own, uchar* restrict out0, uchar* restrict out1,
                                   uchar* restrict out2, uchar* restrict out3, int tweak) {
    const int w = sp.w;
#pragma clang loop vectorize_width(8) interleave_count(1)
    for (int b = 0; b < sp.n; ++b) {
        const int base = bases[b];
        const float a2 = a2s[b];
        const int w0 = counts[0][b], w1 = counts[1][b], w2 = counts[2][b], w3 = counts[3][b], top = counts[4][b];
        int num = 0, den = 0;
#pragma unroll
        for (int k = 0; k <= 10; ++k) {
            const int nk = fcr_bin4(w0, w1, w2, w3, top, k);
            const int used = k >= 5 - w && k <= 5 + w;
            num += used ? k * nk : 0;
            den += used ? nk : 0;
        }
        float centre[7];
#pragma unroll
        for (int c = 5; c <= 11; ++c) {
            if (c > 5) {
                const int in = fcr_bin4(w0, w1, w2, w3, top, c + w), gone = fcr_bin4(w0, w1, w2, w3, top, c - 1 - w);
                num += (c + w) * in - (c - 1 - w) * gone;
                den += in - gone;
            }
            centre[c - 5] = den > 0 ? (float)base + (float)num / (float)den : -1.0f;
        }
#pragma unroll
        for (int i = 0; i < 16; ++i) {
            const int q = FCR_SPAN_Q(sp, i, step);
            const int c = q - base > 5 ? q - base : 5;
            float cv = centre[6];
#pragma unroll
            for (int t = 5; t >= 0; --t) cv = c <= t + 5 ? centre[t] : cv;
            const float m = c <= 11 && cv >= 0.0f ? cv : (float)q;
            const float u = a2 * (m + dith[i / 4][4 * b + i % 4]) + (1.0f - a2) * (float)q;
            if (luma)
                own[(i / 4) * FCR_TILE_WIDTH + 4 * b + i % 4] = a2 > 0.0f ? u : (float)q;
            else
                (i < 4 ? out0 : (i < 8 ? out1 : (i < 12 ? out2 : out3)))[4 * b + i % 4] = (uchar)(tweak ? 128 : (a2 > 0.0f ? fcr_out_byte(u) : q));
        }
    }
}

// The span's first blends: its neighbourhoods counted, columns -reach .. reach.
FCR_SFN void fcr_span_smooth(FcrSpan sp, const int* bases, const int* radii, const float* a2s,
                             const float (*dith)[4 * FCR_SPAN], int widest, const int reach, const int step,
                             const int luma, __local float* restrict own, uchar (*out)[4 * FCR_SPAN], int tweak) {
    int counts[5][FCR_SPAN];
    fcr_span_count(sp, bases, radii, widest, reach, counts);
    fcr_span_first_blends(sp, bases, a2s, counts, dith, step, luma, own, out ? out[0] : 0, out ? out[1] : 0,
                          out ? out[2] : 0, out ? out[3] : 0, tweak);
}

// Row j (0 .. 3) of the span's luma samples.
FCR_SFN __global const uchar* fcr_span_row(FcrSpan sp, int j) {
    return (__global const uchar*)(j == 0 ? sp.r0 : (j == 1 ? sp.r1 : (j == 2 ? sp.r2 : sp.r3)));
}

// The span's luma samples as its first blends in its tile rows own.
FCR_SFN void fcr_span_samples(FcrSpan sp, __local float* restrict own) {
    for (int j = 0; j < 4; ++j) {
        __global const uchar* restrict row = fcr_span_row(sp, j);
        for (int x = 0; x < 4 * sp.n; ++x) own[j * FCR_TILE_WIDTH + x] = (float)row[x];
    }
}

// Whether the span's n blocks from bx0 in block row by are whole.
FCR_SFN int fcr_span_whole(FcrPlane p, int bx0, int by, int n) {
    return n > 0 && 4 * (bx0 + n - 1) + 3 < p.width && 4 * by + 3 < p.height;
}

// The luma map's low-pass (as fcr_low_pass) at the span's n entries from bx0
// in map row by: a span whose columns stay inside the map sums them straight
// in a loop across the span, the others move and clamp them.
FCR_SFN void fcr_span_low_pass(__global const float* restrict map, int mapPitch, int mapWidth, int mapHeight, int bx0,
                               int by, int n, float* restrict entries) {
    if (bx0 < 2 || bx0 + n + 1 > mapWidth) {
        for (int b = 0; b < n; ++b) entries[b] = fcr_low_pass(map, mapPitch, mapWidth, mapHeight, bx0 + b, by);
        return;
    }
    __global const float* restrict r0 = fcr_map_row(map, mapPitch, by - 2, mapHeight);
    __global const float* restrict r1 = fcr_map_row(map, mapPitch, by - 1, mapHeight);
    __global const float* restrict r2 = fcr_map_row(map, mapPitch, by, mapHeight);
    __global const float* restrict r3 = fcr_map_row(map, mapPitch, by + 1, mapHeight);
#pragma clang loop vectorize_width(8) interleave_count(1)
    for (int b = 0; b < n; ++b) {
        const int x = bx0 + b;
        const float sum = 0.0f + r0[x - 2] + r0[x - 1] + r0[x] + r0[x + 1] + r1[x - 2] + r1[x - 1] + r1[x] + r1[x + 1] +
                          r2[x - 2] + r2[x - 1] + r2[x] + r2[x + 1] + r3[x - 2] + r3[x - 1] + r3[x] + r3[x + 1];
        entries[b] = sum / 16.0f;
    }
}

// The blocks of a group's row: FCR_SPAN from bx0, fewer at the picture's right, none below it.
FCR_SFN int fcr_span_blocks(FcrPlane p, int bx0, int by) {
    return by < fcr_blocks_down(p) ? fcr_imax(0, fcr_imin(FCR_SPAN, fcr_blocks_across(p) - bx0)) : 0;
}

// A work item's span work, called, not inlined: PoCL's launchers each inline
// a kernel's body, so its compile makes the body's code three times and a
// called function's once.
#define FCR_SPAN_FN static __attribute__((noinline))

// Each kernel is a program of its own (the source defines FCR_REMOVE_Y or
// FCR_REMOVE_UV first), so that a cold build compiles the two, the longest
// compiles of all, side by side.
#ifdef FCR_REMOVE_Y
// The first blends of a span of whole luma blocks with weight, in its tile
// rows own; with 512-bit vectors, as in a kernel (its loops' shuffles of 16
// floats took twice the instructions in 256-bit registers).
FCR_SPAN_FN __attribute__((min_vector_width(512))) void fcr_luma_span_smooth(
    FcrSpan sp, const int* restrict bases, const int* restrict radii, const float* restrict a2s,
    __global const float* restrict dither, int by, int widest, __local float* restrict own) {
    float dith[4][4 * FCR_SPAN];
    fcr_span_dither(dither, by, dith);
    fcr_span_smooth(sp, bases, radii, a2s, dith, widest, FCR_Y_MARGIN, 1, 1, own, 0, 0);
}

__kernel __attribute__((reqd_work_group_size(1, FCR_GROUP_ROWS, 1)))
void FCRemoveYKernel(__global const uchar* restrict pInputPlane, __global const float* restrict pFCMap, int mapPitch,
                     __global const float* restrict pDitheringMatrix, int width, int height,
                     __global const int* restrict pSliderValue, __global uchar* restrict pOutput, int dstPitch,
                     int dstLeft, int dstRight, int dstTop, int dstBottom, int dstOffset, int tweakParam) {
    __local uchar meanBytes[FCR_MEAN_COUNT(FCR_Y_MARGIN)];
    // The group's four tiles, one above the other, and a value of padding
    // either side for the unused neighbours of the first and last blocks.
    __local float firstBlend[FCR_TILE_WIDTH * 4 * FCR_GROUP_ROWS + 8];
    const int ly = (int)get_local_id(1);
    const int bx0 = (int)get_group_id(0) * FCR_SPAN, by = (int)get_global_id(1);
    const FcrPlane p = fcr_plane(pInputPlane, width, height, 1, 0);
    const int s = *pSliderValue;
    const FcrMeans means = fcr_span_means(p, meanBytes, FCR_Y_MARGIN, ly, FCR_GROUP_ROWS, 1);
    FcrTile tile;
    tile.at = firstBlend + 4;
    tile.x0 = 4 * bx0;
    tile.y0 = (int)get_group_id(1) * 4 * FCR_GROUP_ROWS;
    barrier(CLK_LOCAL_MEM_FENCE);
    const int n = fcr_span_blocks(p, bx0, by);
    const int straight = fcr_span_whole(p, bx0, by, n);
    const FcrSpan sp = fcr_span(p, means, bx0, by, n, s);
    __local float* restrict own = tile.at + (4 * by - tile.y0) * FCR_TILE_WIDTH;
    float a2s[FCR_SPAN];
    float entries[FCR_SPAN];
    fcr_span_low_pass(pFCMap, mapPitch, fcr_blocks_across(p), fcr_blocks_down(p), bx0, by, n, entries);
    // A span of whole blocks none of which has weight (most of them on real
    // footage) keeps its samples: its first blends are its samples, its output
    // bytes the source's.
    int unweighted = 0;
    if (straight) {
        int bases[FCR_SPAN], radii[FCR_SPAN];
        const int widest = fcr_span_weights(sp, entries, 1, 1, a2s, bases, radii);
        unweighted = widest < 0;
        if (unweighted) {
            fcr_span_samples(sp, own);
        } else {
            fcr_luma_span_smooth(sp, bases, radii, a2s, pDitheringMatrix, by, widest, own);
        }
    } else {
        for (int b = 0; b < n; ++b) {
            const FcrBlock blk = fcr_first_blend(p, means, entries[b], pDitheringMatrix, bx0 + b, by, s, 1);
            fcr_keep_first_blend(tile, &blk, bx0 + b, by);
            a2s[b] = blk.a2;
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (n == 0 || 4 * by < dstTop || 4 * by >= dstBottom) return;
    if (unweighted && bx0 >= dstLeft && bx0 + n <= dstRight) {
        for (int j = 0; j < 4; ++j) {
            __global uchar* restrict row = pOutput + 4 * (size_t)dstOffset + (long)(4 * by + j) * dstPitch + 4 * bx0;
            __global const uchar* restrict from = fcr_span_row(sp, j);
            for (int x = 0; x < 4 * n; ++x) row[x] = from[x];
        }
        return;
    }
    if (straight && bx0 >= dstLeft && bx0 + n <= dstRight) {
        // Seams within the tile: the rows above and below (the block's own
        // where the neighbour is in another tile), the columns either side.
        const int upIn = ly % 4 != 0, downIn = ly % 4 != 3 && 4 * (by + 1) < height;
        __local const float* restrict up = own + (upIn ? -1 : 0) * FCR_TILE_WIDTH;
        __local const float* restrict down = own + (downIn ? 4 : 3) * FCR_TILE_WIDTH;
        const int wholeAcross = width / 4 - bx0;
        // Staged in four arrays, then stored row by row: stores to four rows
        // an unknown pitch apart, or to one array's rows, keep the loop scalar.
        uchar out0[4 * FCR_SPAN], out1[4 * FCR_SPAN], out2[4 * FCR_SPAN], out3[4 * FCR_SPAN];
        // The columns either side of each block, gathered first: read in the
        // loop below, one value of every four, they made the compiler leave
        // the loop's last 8 blocks to scalar code.
        float lefts[4][FCR_SPAN], rights[4][FCR_SPAN];
        for (int j = 0; j < 4; ++j)
            for (int b = 0; b < FCR_SPAN; ++b) {
                lefts[j][b] = own[j * FCR_TILE_WIDTH + 4 * b - 1];
                rights[j][b] = own[j * FCR_TILE_WIDTH + 4 * b + 4];
            }
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int b = 0; b < n; ++b) {
            const float a2 = a2s[b];
            const int inRow = b < wholeAcross;
            const float upMean = (float)fcr_mean(means, bx0 + b, by - 1);
            const float downMean = (float)fcr_mean(means, bx0 + b, by + 1);
            const float leftMean = (float)fcr_mean(means, bx0 + b - 1, by);
            const float rightMean = (float)fcr_mean(means, bx0 + b + 1, by);
            const int upUse = upIn && inRow, downUse = downIn && inRow;
            const int leftUse = b > 0 && b - 1 < wholeAcross, rightUse = b < FCR_SPAN - 1 && b + 1 < wholeAcross;
            // Every neighbour value is loaded, used or not: a load behind a
            // condition keeps the loop scalar.
            float u[16], above[4], below[4], left[4], right[4];
#pragma unroll
            for (int i = 0; i < 16; ++i) u[i] = own[(i / 4) * FCR_TILE_WIDTH + 4 * b + i % 4];
#pragma unroll
            for (int i = 0; i < 4; ++i) {
                above[i] = up[4 * b + i];
                below[i] = down[4 * b + i];
                left[i] = lefts[i][b];
                right[i] = rights[i][b];
            }
#pragma unroll
            for (int i = 0; i < 4; ++i) u[i] = fcr_seam_value(u[i], upUse ? above[i] : upMean);
#pragma unroll
            for (int i = 0; i < 4; ++i) u[12 + i] = fcr_seam_value(u[12 + i], downUse ? below[i] : downMean);
#pragma unroll
            for (int j = 0; j < 4; ++j) u[4 * j] = fcr_seam_value(u[4 * j], leftUse ? left[j] : leftMean);
#pragma unroll
            for (int j = 0; j < 4; ++j) u[4 * j + 3] = fcr_seam_value(u[4 * j + 3], rightUse ? right[j] : rightMean);
#pragma unroll
            for (int i = 0; i < 16; ++i) {
                const int q = FCR_SPAN_Q(sp, i, 1);
                // An unweighted block (a2 0) gives q itself.
                const uchar o = (uchar)fcr_out_byte(a2 * u[i] + (1.0f - a2) * (float)q);
                (i < 4 ? out0 : (i < 8 ? out1 : (i < 12 ? out2 : out3)))[4 * b + i % 4] = o;
            }
        }
        for (int j = 0; j < 4; ++j) {
            __global uchar* restrict row = pOutput + 4 * (size_t)dstOffset + (long)(4 * by + j) * dstPitch + 4 * bx0;
            __private const uchar* restrict staged = j == 0 ? out0 : (j == 1 ? out1 : (j == 2 ? out2 : out3));
            for (int x = 0; x < 4 * n; ++x) row[x] = staged[x];
        }
        return;
    }
    for (int b = 0; b < n; ++b) {
        if (bx0 + b < dstLeft || bx0 + b >= dstRight) continue;
        int out[16];
        fcr_luma_block(p, means, tile, a2s[b], bx0 + b, by, out);
        fcr_write_block(pOutput + 4 * (size_t)dstOffset, dstPitch, p, bx0 + b, by, out);
    }
}
#endif

#ifdef FCR_REMOVE_UV
// The output of a span of n whole blocks of U and V inside the destination
// (dst: its first pixel), block row by.
FCR_SPAN_FN void fcr_chroma_span(FcrPlane u, FcrPlane v, FcrMeans uMeans, FcrMeans vMeans,
                                 __global const float* restrict pFCMap, int mapPitch,
                                 __global const float* restrict pDitheringMatrix, int bx0, int by, int n,
                                 int sliderValue, int tweakParam, __global uchar* restrict dst, int dstPitch) {
    __global const float* restrict row =
        (__global const float*)((__global const uchar*)pFCMap + (long)by * mapPitch) + 2 * bx0;
    // Each component's entries apart: read every other one in the weights'
    // loop, they left its last 8 blocks to scalar code.
    float entries[2][FCR_SPAN];
    for (int b = 0; b < n; ++b) {
        entries[0][b] = row[2 * b];
        entries[1][b] = row[2 * b + 1];
    }
    float dith[4][4 * FCR_SPAN];
    fcr_span_dither(pDitheringMatrix, by, dith);
    uchar out[2][4][4 * FCR_SPAN];
    for (int component = 0; component < 2; ++component) {
        const FcrSpan sp = fcr_span(component ? v : u, component ? vMeans : uMeans, bx0, by, n, sliderValue);
        float a2s[FCR_SPAN];
        int bases[FCR_SPAN], radii[FCR_SPAN];
        const int widest = fcr_span_weights(sp, entries[component], 2, 0, a2s, bases, radii);
        fcr_span_smooth(sp, bases, radii, a2s, dith, widest, FCR_UV_MARGIN, 2, 0, 0, out[component], tweakParam);
    }
    for (int j = 0; j < 4; ++j) {
        __global uchar* restrict row = dst + (long)(4 * by + j) * dstPitch + 8 * bx0;
        for (int x = 0; x < 4 * n; ++x) {
            row[2 * x] = out[0][j][x];
            row[2 * x + 1] = out[1][j][x];
        }
    }
}

// Chroma: a work item per row of FCR_SPAN blocks of U and V as luma's, the
// two components' bytes staged and then written as pairs.
__kernel __attribute__((reqd_work_group_size(1, FCR_GROUP_ROWS, 1)))
void FCRemoveUVKernel(__global const uchar* restrict pInputPlane, __global const float* restrict pFCMap, int mapPitch,
                      __global const float* restrict pDitheringMatrix, int width, int height, int sliderValue,
                      __global uchar* restrict pOutput, int dstPitch, int dstLeft, int dstRight, int dstTop,
                      int dstBottom, int dstOffset, int tweakParam) {
    __local uchar meanBytes[2][FCR_MEAN_COUNT(FCR_UV_MARGIN)];
    const int ly = (int)get_local_id(1);
    const int bx0 = (int)get_group_id(0) * FCR_SPAN, by = (int)get_global_id(1);
    const int pairs = width / 2;
    const FcrPlane u = fcr_plane(pInputPlane, pairs, height, 2, 0), v = fcr_plane(pInputPlane, pairs, height, 2, 1);
    const FcrMeans uMeans = fcr_span_means(u, meanBytes[0], FCR_UV_MARGIN, ly, FCR_GROUP_ROWS, 2);
    const FcrMeans vMeans = fcr_span_means(v, meanBytes[1], FCR_UV_MARGIN, ly, FCR_GROUP_ROWS, 2);
    barrier(CLK_LOCAL_MEM_FENCE);
    const int n = fcr_span_blocks(u, bx0, by);
    if (n == 0 || 4 * by < dstTop || 4 * by >= dstBottom) return;
    __global uchar* restrict dst = pOutput + 4 * (size_t)dstOffset;
    if (fcr_span_whole(u, bx0, by, n) && 2 * bx0 >= dstLeft && 2 * (bx0 + n - 1) < dstRight) {
        fcr_chroma_span(u, v, uMeans, vMeans, pFCMap, mapPitch, pDitheringMatrix, bx0, by, n, sliderValue, tweakParam,
                        dst, dstPitch);
        return;
    }
    for (int b = 0; b < n; ++b) {
        if (2 * (bx0 + b) < dstLeft || 2 * (bx0 + b) >= dstRight) continue;
        for (int component = 0; component < 2; ++component) {
            int out[16];
            fcr_chroma_block(component ? v : u, component ? vMeans : uMeans, pFCMap, mapPitch, pDitheringMatrix,
                             bx0 + b, by, sliderValue, tweakParam, out);
            fcr_write_block(dst, dstPitch, component ? v : u, bx0 + b, by, out);
        }
    }
}
#endif
