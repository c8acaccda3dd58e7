// Colour adjustment of an NV12 rectangle, one 32-bit word per work item: 4
// luma columns of 2 rows and the 2 chroma pairs above them. Every pixel goes
// through the matrices; the pair takes the average chroma of its four pixels.
// Pixels are written as if by items of 8 columns from the rectangle's left
// edge rounded down to 8; a work-group wholly inside the rectangle and the
// planes reads and stores whole words unguarded. The caller keeps the
// rectangle inside the planes. The last row of an odd height and the last
// column of an odd width are written by the work item that writes the chroma
// they take, so that a pass in place gives the same bytes on every run. Each
// kernel is a program of its own (nv12_adjust_colors_fast.cl and
// nv12_adjust_colors_gamma.cl after this file), so that the two build side by side.

// A channel through the gamma stage after the power *chain (see blt_power_after), at most 1 (a
// power is never below 0, so its bits order as integers); *chain becomes its power.
__attribute__((always_inline)) static inline float blt_power_at_most_1(float c, float gamma, float* chain) {
    const float p = blt_power_after(c, gamma, *chain);
    *chain = p;
    return as_float(min(as_int(p), 0x3F800000));
}

// The adjusted (Y, U, V) of a pixel.
typedef struct {
    float y, u, v;
} blt_yuv;

// (Y, U, V) through the matrices and the gamma stage, whose powers come after *chain. The gamma
// stage runs whatever gamma is: the host takes NV12AdjustColorsFast for gamma 1 (a test of gamma
// here would be a comparison, see blt_power.cl).
__attribute__((always_inline)) static inline blt_yuv blt_adjusted(float y, float u, float v,
                                                                  __global const float* forward,
                                                                  __global const float* inverse, float gamma,
                                                                  bool fast, float* chain) {
    float c0 = y, c1 = u, c2 = v;
    if (!fast) {
        c0 = blt_matrix_row(forward, 2, y, u, v, 1.0f);
        c1 = blt_matrix_row(forward, 1, y, u, v, 1.0f);
        c2 = blt_matrix_row(forward, 0, y, u, v, 1.0f);
        c0 = blt_power_at_most_1(c0, gamma, chain);
        c1 = blt_power_at_most_1(c1, gamma, chain);
        c2 = blt_power_at_most_1(c2, gamma, chain);
    }
    const blt_yuv o = {blt_matrix_row(inverse, 2, c0, c1, c2, 1.0f), blt_matrix_row(inverse, 1, c0, c1, c2, 1.0f),
                       blt_matrix_row(inverse, 0, c0, c1, c2, 1.0f)};
    return o;
}

// Byte k of a word as a normalised value.
static inline float blt_unpack(uint word, int k) { return (float)((word >> (8 * k)) & 0xFF) / 255.0f; }

// Pixel i of a word's 8 through the matrices and the gamma stage: its luma byte and its chroma. Pixels 0-3 are luma
// row 0's, 4-7 row 1's; columns 2p and 2p + 1 take chroma pair p. Its powers chain from 0, so no
// value carries from one pixel to the next.
__attribute__((always_inline)) static inline void blt_adjust_pixel(int i, uint luma0, uint luma1, uint chroma,
                                                                   __global const float* forward,
                                                                   __global const float* inverse, float gamma,
                                                                   uint* lumaBytes, float* us, float* vs) {
    const int p = (i >> 1) & 1;
    float chain = 0.0f;
    const blt_yuv o = blt_adjusted(blt_unpack(i < 4 ? luma0 : luma1, i & 3), blt_unpack(chroma, 2 * p),
                                   blt_unpack(chroma, 2 * p + 1), forward, inverse, gamma, false, &chain);
    lumaBytes[i] = blt_byte(o.y);
    us[i] = o.u;
    vs[i] = o.v;
}

// The 8 pixels of a word through blt_adjust_pixel, as a loop that the compiler vectorises across
// them. Not inlined: the inner and the edge paths share it.
__attribute__((noinline)) static void blt_adjust_pixels(uint luma0, uint luma1, uint chroma,
                                                        __global const float* forward, __global const float* inverse,
                                                        float gamma, uint* lumaBytes, float* us, float* vs) {
#pragma unroll 1
    for (int i = 0; i < 8; ++i) blt_adjust_pixel(i, luma0, luma1, chroma, forward, inverse, gamma, lumaBytes, us, vs);
}

// The adjusted words of luma rows 0 and 1 and of the chroma row from the source words. Without the
// gamma stage the word is unrolled, which PoCL vectorises across work items. With it the pixels are
// a loop that the compiler vectorises across them: unrolled, its 24 powers took most of a cold
// build's time.
__attribute__((always_inline)) static inline void blt_adjust_word(uint luma0, uint luma1, uint chroma,
                                                                  __global const float* forward,
                                                                  __global const float* inverse, float gamma,
                                                                  bool fast, uint* out0, uint* out1, uint* outUV) {
    if (fast) {
        *out0 = *out1 = *outUV = 0;
        float chain = 0.0f;
#pragma unroll
        for (int p = 0; p < 2; ++p) {
            const float u = blt_unpack(chroma, 2 * p), v = blt_unpack(chroma, 2 * p + 1);
            const blt_yuv a = blt_adjusted(blt_unpack(luma0, 2 * p), u, v, forward, inverse, gamma, fast, &chain);
            const blt_yuv b = blt_adjusted(blt_unpack(luma0, 2 * p + 1), u, v, forward, inverse, gamma, fast, &chain);
            const blt_yuv e = blt_adjusted(blt_unpack(luma1, 2 * p), u, v, forward, inverse, gamma, fast, &chain);
            const blt_yuv f = blt_adjusted(blt_unpack(luma1, 2 * p + 1), u, v, forward, inverse, gamma, fast, &chain);
            *out0 |= (blt_byte(a.y) | blt_byte(b.y) << 8) << (16 * p);
            *out1 |= (blt_byte(e.y) | blt_byte(f.y) << 8) << (16 * p);
            *outUV |= (blt_byte((a.u + b.u + e.u + f.u) / 4.0f) | blt_byte((a.v + b.v + e.v + f.v) / 4.0f) << 8)
                      << (16 * p);
        }
        return;
    }
    uint lumaBytes[8];
    float us[8], vs[8];
    blt_adjust_pixels(luma0, luma1, chroma, forward, inverse, gamma, lumaBytes, us, vs);
    *out0 = lumaBytes[0] | lumaBytes[1] << 8 | lumaBytes[2] << 16 | lumaBytes[3] << 24;
    *out1 = lumaBytes[4] | lumaBytes[5] << 8 | lumaBytes[6] << 16 | lumaBytes[7] << 24;
    *outUV = 0;
    for (int p = 0; p < 2; ++p) {
        const int a = 2 * p, b = a + 1, e = a + 4, f = a + 5;
        const float u = (us[a] + us[b] + us[e] + us[f]) / 4.0f, v = (vs[a] + vs[b] + vs[e] + vs[f]) / 4.0f;
        *outUV |= (blt_byte(u) | blt_byte(v) << 8) << (16 * p);
    }
}

// The planes, matrices and rectangle of one pass.
typedef struct {
    __global uchar *dstY, *dstUV;
    __global const uchar *srcY, *srcUV;
    int dstPitchY, dstPitchUV, srcPitchY, srcPitchUV, width, height;
    __global const float *forward, *inverse;
    float gamma;
    bool fast;
    float left, top, right, bottom;
} blt_adjust_pass;

// The word of columns xw to xw + 3 of the row pair from y0, at the rectangle's or the planes' edge.
// Not inlined: its words stay out of the code of the inner path's work-item loop.
__attribute__((noinline)) static void blt_adjust_edge(const blt_adjust_pass* j, int base, int xw, int y0) {
    const int width = j->width, height = j->height;
    const int x0 = base + ((xw - base) & ~7), h = (xw - x0) / 4;
    if ((float)x0 < j->left - 7.0f || (float)x0 >= j->right || (float)y0 < j->top || (float)y0 >= j->bottom) return;
    if (x0 >= width || y0 >= height || width < 2 || height < 2) return;
    // Pairs in a chroma row: the last luma column of an odd width takes the last one.
    const int pairs = width / 2;
    // The last column of an odd width starting a word: the word before it, when it runs, writes it.
    const int wordBefore = base + ((xw - 4 - base) & ~7);
    if ((width & 1) != 0 && xw == width - 1 && xw > base && (wordBefore == x0 || (float)wordBefore >= j->left - 7.0f))
        return;
    const int y1 = min(y0 + 1, height - 1);
    __global const uchar* chromaIn = j->srcUV + (size_t)min(y0 / 2, height / 2 - 1) * j->srcPitchUV;
    const int pair = x0 / 2 + 2 * h;
    const uint chroma = *(__global const ushort*)(chromaIn + 2 * min(pair, pairs - 1)) |
                        (uint)*(__global const ushort*)(chromaIn + 2 * min(pair + 1, pairs - 1)) << 16;
    // The source words end before the row's pitch (a multiple of 64 bytes).
    uint out0, out1, outUV;
    blt_adjust_word(*(__global const uint*)(j->srcY + (size_t)y0 * j->srcPitchY + xw),
                    *(__global const uint*)(j->srcY + (size_t)y1 * j->srcPitchY + xw), chroma, j->forward, j->inverse,
                    j->gamma, j->fast, &out0, &out1, &outUV);
    const float rightInside = fmin(j->right, (float)width);
    const int first = blt_first_inside(x0, j->left);
    const int end = min(blt_end_inside(x0, rightInside), 8);
    // A pair is written with the column it starts at.
    const int firstPair = (first + 1) / 2, endPair = min((end + 1) / 2, pairs - x0 / 2);
    const bool secondRow = (float)(y0 + 1) < j->bottom && y0 + 1 < height;
    __global uchar* rowY0 = j->dstY + (size_t)y0 * j->dstPitchY + xw;
    __global uchar* rowY1 = j->dstY + (size_t)(y0 + 1) * j->dstPitchY + xw;
    blt_store_word_bytes(rowY0, out0, first - 4 * h, end - 4 * h);
    if (secondRow) blt_store_word_bytes(rowY1, out1, first - 4 * h, end - 4 * h);
    const bool pairStored = y0 / 2 < height / 2 && 2 * firstPair - 4 * h <= 2 && 2 < 2 * endPair - 4 * h;
    if (y0 / 2 < height / 2)
        blt_store_word_bytes(j->dstUV + (size_t)(y0 / 2) * j->dstPitchUV + xw, outUV, 2 * firstPair - 4 * h,
                             2 * endPair - 4 * h);
    if ((width & 1) == 0 || xw + 4 != width - 1) return;

    // The last column takes this word's second pair: as read, when the column is in this item of 8
    // columns; else as the column's own item, run after this one, reads it (stored, when in place).
    const int column = width - 1, own = base + ((column - base) & ~7);
    bool write;
    uint chromaPair = chroma >> 16;
    if (own == x0) {
        write = first <= column - x0 && column - x0 < end;
    } else {
        write = !((float)own < j->left - 7.0f || (float)own >= j->right) && blt_first_inside(own, j->left) <= 0 &&
                0 < min(blt_end_inside(own, rightInside), 8);
        if (pairStored && (__global const uchar*)j->dstUV == j->srcUV) chromaPair = outUV >> 16;
    }
    if (!write) return;
    uint last0, last1, lastUV;
    blt_adjust_word(j->srcY[(size_t)y0 * j->srcPitchY + column], j->srcY[(size_t)y1 * j->srcPitchY + column],
                    chromaPair, j->forward, j->inverse, j->gamma, j->fast, &last0, &last1, &lastUV);
    rowY0[4] = (uchar)last0;
    if (secondRow) rowY1[4] = (uchar)last1;
}

__attribute__((always_inline)) static inline void blt_adjust_colors(const blt_adjust_pass* j) {
    const int width = j->width, height = j->height;
    const int base = (int)j->left & ~7;
    const int xw = 4 * (int)get_global_id(0) + base;
    const int y0 = 2 * (int)get_global_id(1) + ((int)j->top & ~1);

    // The group's items of 8 columns start at groupX and end at groupX + 56; its row pairs at groupY to groupY + 30.
    // At an odd width the word before the last column's own one writes that column too, and at an
    // odd height the row pair above the last row writes that row: neither is in an inner group.
    const int groupX = 4 * (int)(get_global_id(0) - get_local_id(0)) + base;
    const int groupY = y0 - 2 * (int)get_local_id(1), lastY = groupY + 2 * ((int)get_local_size(1) - 1);
    const int lastX = groupX + 4 * ((int)get_local_size(0) - 2);
    const float rightInside = fmin(j->right, (float)width);
    if ((float)groupX >= j->left && blt_end_inside(lastX, rightInside) >= 8 && width / 2 - lastX / 2 >= 4 &&
        ((width & 1) == 0 || lastX + 9 < width) && (float)groupY >= j->top && (float)(lastY + 1) < j->bottom &&
        lastY + 1 < height && ((height & 1) == 0 || lastY + 3 < height) && lastY / 2 < height / 2) {
        __global const uchar* luma = j->srcY + (size_t)y0 * j->srcPitchY + xw;
        uint out0, out1, outUV;
        blt_adjust_word(*(__global const uint*)luma, *(__global const uint*)(luma + j->srcPitchY),
                        *(__global const uint*)(j->srcUV + (size_t)(y0 / 2) * j->srcPitchUV + xw), j->forward,
                        j->inverse, j->gamma, j->fast, &out0, &out1, &outUV);
        __global uchar* rowY = j->dstY + (size_t)y0 * j->dstPitchY + xw;
        *(__global uint*)rowY = out0;
        *(__global uint*)(rowY + j->dstPitchY) = out1;
        *(__global uint*)(j->dstUV + (size_t)(y0 / 2) * j->dstPitchUV + xw) = outUV;
        // A barrier in this branch only makes PoCL run it as a work-item loop of its own.
        barrier(CLK_GLOBAL_MEM_FENCE);
        return;
    }
    // The last row of an odd height takes the chroma row above it, which the row pair above writes:
    // that pair, when it runs, writes the last row after its own, with the chroma row as it left it.
    const bool lastRowAlone = (height & 1) != 0 && y0 == height - 1;
    if (lastRowAlone && (float)(y0 - 2) >= j->top) return;
    blt_adjust_edge(j, base, xw, y0);
    if ((height & 1) != 0 && y0 == height - 3) blt_adjust_edge(j, base, xw, height - 1);
}
