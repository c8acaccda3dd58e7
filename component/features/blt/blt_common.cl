// Helpers shared by the output-stage programs (compiled in front of each).

// Normalised coordinates, bilinear filtering, edge texels outside.
#define BLT_LINEAR_SAMPLER (QOR_NORMALIZED | QOR_CLAMP_TO_EDGE | QOR_LINEAR)

// The first index k >= 0 with left <= x + k, and the first with x + k >= right
// (pixel indices compared with the rectangle's float edges).
static inline int blt_first_inside(int x, float left) { return max(0, (int)qor_ceil(left - (float)x)); }
static inline int blt_end_inside(int x, float right) { return max(0, (int)qor_ceil(right - (float)x)); }

// Byte offset in a row of pixel x of an 8-bit plane viewed as R/UnsignedInt32: x clamped into the
// plane's width, its word clamped into the view (the byte of the word qor_readi_r_u32 reads).
static inline size_t blt_luma_offset(qor_desc src, int width, int x) {
    x = clamp(x, 0, width - 1);
    return (size_t)min(x >> 2, qor_width_r_u32_d(src) - 1) * 4 + (size_t)(x & 3);
}

// The factor for positions normalised over a plane's picture height when its
// view spans the allocated rows beyond it (lost: 1 for luma, 2 for chroma).
static inline float blt_rows_factor(__global const uchar* view, int height, int rows, int lost) {
    return (qor_height(view) == rows && rows > height) ? (float)(height - lost) / (float)(rows - 1) : 1.0f;
}

// Row y of an image passed whole, rows pitch bytes apart.
static inline __global uchar* blt_image_row(__global uchar* img, int y, int pitch) {
    return img + QOR_PLANE_HEADER_BYTES + (size_t)y * pitch;
}

// True when the 4-pixel group at (x0, y) has nothing to write.
static inline bool blt_group_outside(int x0, int y, int height, float left, float top, float right, float bottom) {
    return (float)x0 < left - 3.0f || (float)y < top || (float)x0 >= right || (float)y >= bottom || y < 0 ||
           y >= height;
}

// ---- one pixel or one 32-bit word per work item, in scalar code ----

// A normalised value as a byte: saturate(v * 255 + 0.5), truncated; the int conversion comes first
// (a float clamp stops PoCL vectorising), so values beyond int range and NaN have no defined byte.
static inline uint blt_byte(float v) { return (uint)clamp((int)(v * 255.0f + 0.5f), 0, 255); }

// Row r of a three-row matrix applied to (x, y, z, w).
static inline float blt_matrix_row(__global const float* m, int r, float x, float y, float z, float w) {
    return m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z + m[4 * r + 3] * w;
}

// Normalised (Y, U, V) through the forward matrix: B, G and R.
static inline void blt_yuv_to_bgr(float y, float u, float v, __global const float* matrix, float* b, float* g,
                                  float* r) {
    *b = blt_matrix_row(matrix, 2, y, u, v, 1.0f);
    *g = blt_matrix_row(matrix, 1, y, u, v, 1.0f);
    *r = blt_matrix_row(matrix, 0, y, u, v, 1.0f);
}

// B, G, R and alpha 255 as the bytes of a little-endian word.
static inline uint blt_bgra_word(float b, float g, float r) {
    return blt_byte(b) | blt_byte(g) << 8 | blt_byte(r) << 16 | 0xFF000000u;
}

// B, G, R through the gamma stage, which leaves alpha at 255, as the bytes of a little-endian word.
__attribute__((always_inline)) static inline uint blt_gamma_word(float b, float g, float r, float gamma) {
    blt_power3(&b, &g, &r, gamma);
    return blt_bgra_word(b, g, r);
}

// The word with the gamma stage where gamma is not 1. A kernel whose work-item loop should
// vectorise tests gamma on the host instead (the test is a comparison, see blt_power.cl).
__attribute__((always_inline)) static inline uint blt_bgr_word(float b, float g, float r, float gamma) {
    return gamma != 1.0f ? blt_gamma_word(b, g, r, gamma) : blt_bgra_word(b, g, r);
}

// Stores the bytes k of word with first <= k < last at p; one 32-bit store for all four.
static inline void blt_store_word_bytes(__global uchar* p, uint word, int first, int last) {
    if (first <= 0 && last >= 4) {
        *(__global uint*)p = word;
        return;
    }
    if (first <= 0 && 0 < last) p[0] = (uchar)word;
    if (first <= 1 && 1 < last) p[1] = (uchar)(word >> 8);
    if (first <= 2 && 2 < last) p[2] = (uchar)(word >> 16);
    if (first <= 3 && 3 < last) p[3] = (uchar)(word >> 24);
}

// True when row y of a plane of height rows lies in [top, bottom).
static inline bool blt_row_inside(int y, int height, float top, float bottom) {
    return (float)y >= top && (float)y < bottom && y >= 0 && y < height;
}

// True when the items of n samples starting at x (first to last) write all their samples:
// the first starts at or right of left and of 0, the last ends before right and width.
static inline bool blt_items_whole(int first, int last, int n, int width, float left, float right) {
    return (float)first >= left && first >= 0 && blt_end_inside(last, right) >= n && width - last >= n;
}

// ---- one pixel per work item over rows of width pixels, in groups of one row ----

// The first column of this work item's group in a row of width columns (at least the group's
// size) that the groups cover: the last group moves back to end with the row, its first items
// repeating columns of the group before it, so that a group's columns stay consecutive. Arrays
// indexed from there by get_local_id(0) are read and written whole by PoCL's vectorised work-item
// loops, where a column index of their own makes them gathers.
static inline size_t blt_group_first(int width) {
    return (size_t)min((int)(get_group_id(0) * get_local_size(0)), width - (int)get_local_size(0));
}

// A byte as a normalised value: v / 255.0f without a division, as v / 256 (exact) + v / 65280 in one
// rounding: two operations, the correctly rounded quotient for every byte (the BltUnorm8 test runs
// all 256), so the value is the division's.
static inline float blt_unorm8(uint v) {
    const float f = (float)v;
    return fma(f, 1.0f / 256.0f, f * (1.0f / 65280.0f));
}

// 16 and 32 bits at any byte address.
typedef ushort __attribute__((aligned(1))) blt_unaligned_ushort;
typedef uint __attribute__((aligned(1))) blt_unaligned_uint;

// The bilinear blend of the values t00, t10 (row 0) and t01, t11 (row 1), a the weight of the second
// column and b that of row 1, summed as the prelude's read does.
static inline float blt_blend_values(float t00, float t10, float t01, float t11, float a, float b) {
    const float w00 = (1.0f - a) * (1.0f - b), w10 = a * (1.0f - b);
    const float w01 = (1.0f - a) * b, w11 = a * b;
    return w00 * t00 + w10 * t10 + w01 * t01 + w11 * t11;
}

// blt_blend_values of the bytes p00, p10, p01 and p11 as normalised values.
static inline float blt_blend(uint p00, uint p10, uint p01, uint p11, float a, float b) {
    return blt_blend_values(blt_unorm8(p00), blt_unorm8(p10), blt_unorm8(p01), blt_unorm8(p11), a, b);
}

// ---- bilinear reads through a column table (maps without rotation) ----

// Source rows j0 and j1 of a plane at normalised vertical position s and the weight *b of j1.
__attribute__((always_inline)) static inline void blt_linear_rows(qor_desc d, float s, __global const uchar** r0,
                                                                  __global const uchar** r1, float* b) {
    int j1;
    const int j0 = qor__linear_index(s, d.height, BLT_LINEAR_SAMPLER, b, &j1);
    *r0 = qor__row_d(d, j0);
    *r1 = qor__row_d(d, j1);
}

// A bilinear read from rows r0 and r1 (b the weight of r1) through a column's words: the first
// texel q of a pair that holds both of its texels, their shifts s0 and s1 in the pair's bits and
// a the weight of the second. Both texels come in one load: a 16-bit pair of luma bytes, or a
// 32-bit pair of chroma texels, whose U and V these give.
static inline float blt_pair_luma(__global const uchar* r0, __global const uchar* r1, int q, uint s0, uint s1,
                                  float a, float b) {
    const uint t0 = *(__global const blt_unaligned_ushort*)(r0 + q);
    const uint t1 = *(__global const blt_unaligned_ushort*)(r1 + q);
    return blt_blend((t0 >> s0) & 0xFF, (t0 >> s1) & 0xFF, (t1 >> s0) & 0xFF, (t1 >> s1) & 0xFF, a, b);
}
// The chroma read's blend from the pairs' words t0 (row r0) and t1 (row r1).
static inline void blt_chroma_words(uint t0, uint t1, uint s0, uint s1, float a, float b, float* u, float* v) {
    *u = blt_blend((t0 >> s0) & 0xFF, (t0 >> s1) & 0xFF, (t1 >> s0) & 0xFF, (t1 >> s1) & 0xFF, a, b);
    *v = blt_blend((t0 >> (s0 + 8)) & 0xFF, (t0 >> (s1 + 8)) & 0xFF, (t1 >> (s0 + 8)) & 0xFF,
                   (t1 >> (s1 + 8)) & 0xFF, a, b);
}
static inline void blt_pair_chroma(__global const uchar* r0, __global const uchar* r1, int q, uint s0, uint s1,
                                   float a, float b, float* u, float* v) {
    const uint t0 = *(__global const blt_unaligned_uint*)(r0 + 2 * q);
    const uint t1 = *(__global const blt_unaligned_uint*)(r1 + 2 * q);
    blt_chroma_words(t0, t1, s0, s1, a, b, u, v);
}
