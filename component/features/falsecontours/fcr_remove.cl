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

// The means of the group's blocks and their margin, filled by all its items.
FCR_SFN FcrMeans fcr_group_means(FcrPlane p, __local uchar* at, int margin) {
    const int cols = 16 + 2 * margin, rows = FCR_GROUP_ROWS + 2 * margin;
    const int bx0 = (int)get_group_id(0) * 16 - margin, by0 = (int)get_group_id(1) * FCR_GROUP_ROWS - margin;
    fcr_fill_means(p, at, cols, rows, bx0, by0, (int)(get_local_id(1) * 16 + get_local_id(0)), 16 * FCR_GROUP_ROWS);
    return fcr_means_window(at, cols, bx0, by0);
}

// Luma: a work-group of FCR_GROUP_ROWS items, each making one block row of
// FCR_SPAN blocks (a 64-pixel span, four pixel rows) in loops of its own over
// the span's blocks, which the compiler vectorises across blocks. A span of
// whole blocks inside the destination reads and writes straight; the others
// take the per-block functions.
#define FCR_SPAN 16

// Means of margin rows t = first, first + stride, ... of the group's window,
// each row's whole blocks summed in a loop across the row.
FCR_SFN FcrMeans fcr_span_means(FcrPlane p, __local uchar* restrict at, int margin, int first, int stride) {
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
        __global const uchar* restrict r0 = p.rows + (long)(4 * cy) * p.pitch;
        __global const uchar* restrict r1 = r0 + p.pitch;
        __global const uchar* restrict r2 = r1 + p.pitch;
        __global const uchar* restrict r3 = r2 + p.pitch;
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int c = cLo; c < cHi; ++c) {
            const int x = 4 * (bx0 + c);
            const int sum = r0[x] + r0[x + 1] + r0[x + 2] + r0[x + 3] + r1[x] + r1[x + 1] + r1[x + 2] + r1[x + 3] +
                            r2[x] + r2[x + 1] + r2[x + 2] + r2[x + 3] + r3[x] + r3[x + 1] + r3[x + 2] + r3[x + 3];
            row[c] = (uchar)((sum + 8) / 16);
        }
        for (int c = cHi; c < cols; ++c) row[c] = (uchar)fcr_block_mean(p, bx0 + c, by0 + t);
    }
    return fcr_means_window(at, cols, bx0, by0);
}

// Sample i (0 .. 15, row by row) of the span's whole block b, the span's rows r.
#define FCR_Q(i) ((int)r[(i) / 4][4 * b + (i) % 4])

// A span of whole blocks: its four rows, the means from its first block's,
// its first-blend rows in the tile, its blocks and the filter's half width.
typedef struct {
    __global const uchar* restrict r0;
    __global const uchar* restrict r1;
    __global const uchar* restrict r2;
    __global const uchar* restrict r3;
    __local const uchar* restrict means;
    int cols;
    __local float* restrict own;
    int n, w;
} FcrSpan;

// Sample i (0 .. 15, row by row) of the span's block b.
#define FCR_SPAN_Q(sp, i) ((int)((i) < 4 ? (sp).r0 : ((i) < 8 ? (sp).r1 : ((i) < 12 ? (sp).r2 : (sp).r3)))[4 * b + (i) % 4])

// Bin k (0 .. 16) of byte counters in four words (bins 0 .. 3, 4 .. 7, ...) and bin 16.
FCR_SFN int fcr_bin4(int w0, int w1, int w2, int w3, int top, int k) {
    const int word = k < 4 ? w0 : (k < 8 ? w1 : (k < 12 ? w2 : w3));
    return k < 16 ? (word >> (8 * (k & 3))) & 255 : top;
}

// The first blends of the span's blocks from their bases, radii (-1: none)
// and weights, the neighbourhoods counted over rings up to radius, which
// is at least every block's radius.
FCR_SFN void fcr_span_first_blends(FcrSpan sp, const int* bases, const int* radii, const float* a2s,
                                   const float (*dith)[4 * FCR_SPAN], const int radius) {
    const int w = sp.w;
#pragma clang loop vectorize_width(8) interleave_count(1)
    for (int b = 0; b < sp.n; ++b) {
        const int base = bases[b], R = radii[b];
        const float a2 = a2s[b];
        // Counts of the means from base up, bins 0 .. 15 a byte each in four
        // words, and bin 16; a ring beyond the block's radius counts nothing.
        int w0 = 0, w1 = 0, w2 = 0, w3 = 0, top = 0;
#pragma unroll
        for (int j = -radius; j <= radius; ++j) {
#pragma unroll
            for (int i = -radius; i <= radius; ++i) {
                const int reach = (i < 0 ? -i : i) > (j < 0 ? -j : j) ? (i < 0 ? -i : i) : (j < 0 ? -j : j);
                const int k = (int)sp.means[j * sp.cols + b + i] - (reach <= R ? base : 1024);
                const int word = k >> 2, one = 1 << (8 * (k & 3));
                w0 += word == 0 ? one : 0;
                w1 += word == 1 ? one : 0;
                w2 += word == 2 ? one : 0;
                w3 += word == 3 ? one : 0;
                top += k == 16 ? 1 : 0;
            }
        }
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
                const int in = fcr_bin4(w0, w1, w2, w3, top, c + w), out = fcr_bin4(w0, w1, w2, w3, top, c - 1 - w);
                num += (c + w) * in - (c - 1 - w) * out;
                den += in - out;
            }
            centre[c - 5] = den > 0 ? (float)base + (float)num / (float)den : -1.0f;
        }
#pragma unroll
        for (int i = 0; i < 16; ++i) {
            const int q = FCR_SPAN_Q(sp, i);
            const int c = q - base > 5 ? q - base : 5;
            float cv = centre[6];
#pragma unroll
            for (int t = 5; t >= 0; --t) cv = c <= t + 5 ? centre[t] : cv;
            const float m = c <= 11 && cv >= 0.0f ? cv : (float)q;
            const float v = m + dith[i / 4][4 * b + i % 4];
            sp.own[(i / 4) * FCR_TILE_WIDTH + 4 * b + i % 4] = a2 > 0.0f ? a2 * v + (1.0f - a2) * (float)q : (float)q;
        }
    }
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
    const FcrMeans means = fcr_span_means(p, meanBytes, FCR_Y_MARGIN, ly, FCR_GROUP_ROWS);
    FcrTile tile;
    tile.at = firstBlend + 4;
    tile.x0 = 4 * bx0;
    tile.y0 = (int)get_group_id(1) * 4 * FCR_GROUP_ROWS;
    barrier(CLK_LOCAL_MEM_FENCE);
    const int n = by < fcr_blocks_down(p) ? fcr_imax(0, fcr_imin(FCR_SPAN, fcr_blocks_across(p) - bx0)) : 0;
    const int straight = n > 0 && 4 * (bx0 + n - 1) + 3 < width && 4 * by + 3 < height;
    __global const uchar* restrict r[4];
    for (int j = 0; j < 4; ++j) r[j] = p.rows + (long)(4 * by + j) * p.pitch + 4 * bx0;
    __local float* restrict own = tile.at + (4 * by - tile.y0) * FCR_TILE_WIDTH;
    float a2s[FCR_SPAN];
    if (straight) {
        // The weight, the histogram's base and the neighbourhood's radius
        // (-1: no histogram) of each block.
        int bases[FCR_SPAN], radii[FCR_SPAN];
        __global const float* restrict entries =
            (__global const float*)((__global const uchar*)pFCMap + (long)by * mapPitch) + bx0;
        const float sl = fcr_sl(s);
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int b = 0; b < n; ++b) {
            int lo = FCR_Q(0), hi = lo;
#pragma unroll
            for (int i = 1; i < 16; ++i) {
                const int q = FCR_Q(i);
                lo = q < lo ? q : lo;
                hi = q > hi ? q : hi;
            }
            const float alpha = fcr_alpha(entries[b], hi - lo);
            const int R = 1 + (alpha >= 1.0f - 0.84f * sl) + (alpha >= 1.1f - 0.62f * sl) + (alpha >= 1.2f - 0.56f * sl);
            const float twice = 2.0f * alpha;
            const float a2 = s != 0 ? (twice < 1.0f ? twice : 1.0f) : 0.0f;
            a2s[b] = a2;
            bases[b] = lo - 5 < 0 ? 0 : (lo - 5 > 239 ? 239 : lo - 5);
            radii[b] = a2 > 0.0f ? R : -1;
        }
        int widest = -1;
        for (int b = 0; b < n; ++b) widest = radii[b] > widest ? radii[b] : widest;
        // The dither of the span's pixels.
        float dith[4][4 * FCR_SPAN];
        for (int j = 0; j < 4; ++j)
            for (int x = 0; x < 4 * FCR_SPAN; ++x) dith[j][x] = pDitheringMatrix[((4 * by + j) & 15) * 16 + (x & 15)];
        FcrSpan sp;
        sp.r0 = r[0];
        sp.r1 = r[1];
        sp.r2 = r[2];
        sp.r3 = r[3];
        sp.means = means.at + (by - means.by0) * means.cols + bx0 - means.bx0;
        sp.cols = means.cols;
        sp.own = own;
        sp.n = n;
        sp.w = fcr_half_width(s);
        if (widest < 0) {
#pragma clang loop vectorize_width(8) interleave_count(1)
            for (int b = 0; b < n; ++b) {
#pragma unroll
                for (int i = 0; i < 16; ++i) own[(i / 4) * FCR_TILE_WIDTH + 4 * b + i % 4] = (float)FCR_Q(i);
            }
        } else if (widest == 1) {
            fcr_span_first_blends(sp, bases, radii, a2s, dith, 1);
        } else if (widest == 2) {
            fcr_span_first_blends(sp, bases, radii, a2s, dith, 2);
        } else if (widest == 3) {
            fcr_span_first_blends(sp, bases, radii, a2s, dith, 3);
        } else {
            fcr_span_first_blends(sp, bases, radii, a2s, dith, 4);
        }
    } else {
        for (int b = 0; b < n; ++b) {
            const FcrBlock blk = fcr_first_blend(p, means, pFCMap, mapPitch, bx0 + b, pDitheringMatrix, bx0 + b, by, s, 1);
            fcr_keep_first_blend(tile, &blk, bx0 + b, by);
            a2s[b] = blk.a2;
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (n == 0 || 4 * by < dstTop || 4 * by >= dstBottom) return;
    __global uchar* restrict dst = pOutput + 4 * (size_t)dstOffset + (long)(4 * by) * dstPitch;
    if (straight && bx0 >= dstLeft && bx0 + n <= dstRight) {
        // Seams within the tile: the rows above and below (the block's own
        // where the neighbour is in another tile), the columns either side.
        const int upIn = ly % 4 != 0, downIn = ly % 4 != 3 && 4 * (by + 1) < height;
        __local const float* restrict up = own + (upIn ? -1 : 0) * FCR_TILE_WIDTH;
        __local const float* restrict down = own + (downIn ? 4 : 3) * FCR_TILE_WIDTH;
        const int wholeAcross = width / 4 - bx0;
        __global uchar* restrict d0 = dst + 4 * bx0;
        __global uchar* restrict d1 = d0 + dstPitch;
        __global uchar* restrict d2 = d1 + dstPitch;
        __global uchar* restrict d3 = d2 + dstPitch;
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
            float u[16];
#pragma unroll
            for (int i = 0; i < 16; ++i) u[i] = own[(i / 4) * FCR_TILE_WIDTH + 4 * b + i % 4];
#pragma unroll
            for (int i = 0; i < 4; ++i) u[i] = fcr_seam_value(u[i], upUse ? up[4 * b + i] : upMean);
#pragma unroll
            for (int i = 0; i < 4; ++i) u[12 + i] = fcr_seam_value(u[12 + i], downUse ? down[4 * b + i] : downMean);
#pragma unroll
            for (int j = 0; j < 4; ++j)
                u[4 * j] = fcr_seam_value(u[4 * j], leftUse ? own[j * FCR_TILE_WIDTH + 4 * b - 1] : leftMean);
#pragma unroll
            for (int j = 0; j < 4; ++j)
                u[4 * j + 3] = fcr_seam_value(u[4 * j + 3], rightUse ? own[j * FCR_TILE_WIDTH + 4 * b + 4] : rightMean);
#pragma unroll
            for (int i = 0; i < 16; ++i) {
                const int q = FCR_Q(i);
                const uchar o = (uchar)(a2 > 0.0f ? fcr_out_byte(a2 * u[i] + (1.0f - a2) * (float)q) : q);
                (i < 4 ? d0 : (i < 8 ? d1 : (i < 12 ? d2 : d3)))[4 * b + i % 4] = o;
            }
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

__kernel __attribute__((reqd_work_group_size(16, FCR_GROUP_ROWS, 1)))
void FCRemoveUVKernel(__global const uchar* pInputPlane, __global const float* pFCMap, int mapPitch,
                      __global const float* pDitheringMatrix, int width, int height, int sliderValue,
                      __global uchar* pOutput, int dstPitch, int dstLeft, int dstRight, int dstTop, int dstBottom,
                      int dstOffset, int tweakParam) {
    __local uchar meanBytes[2][FCR_MEAN_COUNT(FCR_UV_MARGIN)];
    const int bx = (int)get_global_id(0), by = (int)get_global_id(1);
    const int pairs = width / 2;
    const FcrPlane u = fcr_plane(pInputPlane, pairs, height, 2, 0), v = fcr_plane(pInputPlane, pairs, height, 2, 1);
    const FcrMeans uMeans = fcr_group_means(u, meanBytes[0], FCR_UV_MARGIN);
    const FcrMeans vMeans = fcr_group_means(v, meanBytes[1], FCR_UV_MARGIN);
    barrier(CLK_LOCAL_MEM_FENCE);
    if (4 * bx >= pairs || 4 * by >= height) return;
    if (2 * bx < dstLeft || 2 * bx >= dstRight || 4 * by < dstTop || 4 * by >= dstBottom) return;
    __global uchar* dst = pOutput + 4 * (size_t)dstOffset;
    for (int component = 0; component < 2; ++component) {
        int out[16];
        fcr_chroma_block(component ? v : u, component ? vMeans : uMeans, pFCMap, mapPitch, pDitheringMatrix, bx, by,
                         sliderValue, tweakParam, out);
        fcr_write_block(dst, dstPitch, component ? v : u, bx, by, out);
    }
}
