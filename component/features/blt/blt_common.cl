// Helpers shared by the output-stage programs (compiled in front of each).

// Normalised coordinates, bilinear filtering, edge texels outside.
#define BLT_LINEAR_SAMPLER (QOR_NORMALIZED | QOR_CLAMP_TO_EDGE | QOR_LINEAR)

// Normalised values as bytes: saturate(v * 255 + 0.5), truncated, NaN as 0 (convert_uchar_sat without
// a library call).
static inline uchar4 blt_to_bytes4(float4 v) {
    const float4 x = v * 255.0f + 0.5f;
    return convert_uchar4(convert_int4(select((float4)(0.0f), select((float4)(255.0f), x, x < 255.0f), x > 0.0f)));
}

static inline float blt_row_dot(float4 m, float4 v) { return m.x * v.x + m.y * v.y + m.z * v.z + m.w * v.w; }

// The rows of the three-row matrix applied in reverse order; w passes through.
static inline float4 blt_csc(float4 v, __global const float4* m) {
    return (float4)(blt_row_dot(m[2], v), blt_row_dot(m[1], v), blt_row_dot(m[0], v), v.w);
}

static inline float4 blt_power(float4 c, float gamma) { return pow(fmax(c, 0.0f), gamma); }

// Stores the bytes k of v with first <= k < last at p; one 32-bit store for all four.
static inline void blt_store_bytes(__global uchar* p, uchar4 v, int first, int last) {
    if (first <= 0 && last >= 4) {
        vstore4(v, 0, p);
        return;
    }
    if (first <= 0 && 0 < last) p[0] = v.s0;
    if (first <= 1 && 1 < last) p[1] = v.s1;
    if (first <= 2 && 2 < last) p[2] = v.s2;
    if (first <= 3 && 3 < last) p[3] = v.s3;
}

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

// The 4x4 filter around (x0, y0), pixels clamped into the plane: each column vertically with wv,
// then horizontally with wh.
static inline float blt_filter4x4(qor_desc src, int width, int x0, int y0, float4 wh, float4 wv,
                                  float* lo, float* hi) {
    __global const uchar* rows[4];
    for (int r = 0; r < 4; ++r) rows[r] = qor__row_d(src, clamp(y0 - 1 + r, 0, src.height - 1));
    float col[4];
    for (int i = 0; i < 4; ++i) {
        const size_t x = blt_luma_offset(src, width, x0 - 1 + i);
        const float p0 = (float)rows[0][x], p1 = (float)rows[1][x];
        const float p2 = (float)rows[2][x], p3 = (float)rows[3][x];
        col[i] = wv.x * p0 + wv.y * p1 + wv.z * p2 + wv.w * p3;
        if (i == 1 || i == 2) {
            *lo = i == 1 ? fmin(p1, p2) : fmin(*lo, fmin(p1, p2));
            *hi = i == 1 ? fmax(p1, p2) : fmax(*hi, fmax(p1, p2));
        }
    }
    return wh.x * col[0] + wh.y * col[1] + wh.z * col[2] + wh.w * col[3];
}

// The factor for positions normalised over a plane's picture height when its
// view spans the allocated rows beyond it (lost: 1 for luma, 2 for chroma).
static inline float blt_rows_factor(__global const uchar* view, int height, int rows, int lost) {
    return (qor_height(view) == rows && rows > height) ? (float)(height - lost) / (float)(rows - 1) : 1.0f;
}

// Normalised (Y, U, V) as B, G, R, A bytes through the forward matrix and the gamma stage.
static inline uchar4 blt_yuv_to_bgra(float y, float2 uv, __global const float4* matrix, float gamma) {
    float4 c = blt_csc((float4)(y, uv.x, uv.y, 1.0f), matrix);
    if (gamma != 1.0f) c = blt_power(c, gamma);
    return blt_to_bytes4(c);
}

// Stores the BGRA pixels x0 + k (k = 0..3) of a row that lie in [left, right) and in the plane's width.
static inline void blt_store_bgra4(__global uchar* row, int x0, int width, float left, float right, uchar16 px) {
    const int first = max(blt_first_inside(x0, left), -x0);
    const int end = min(min(blt_end_inside(x0, right), 4), width - x0);
    __global uchar* p = row + 4 * x0;
    if (first == 0 && end == 4) {
        vstore16(px, 0, p);
        return;
    }
    if (first <= 0 && 0 < end) vstore4(px.s0123, 0, p);
    if (first <= 1 && 1 < end) vstore4(px.s4567, 1, p);
    if (first <= 2 && 2 < end) vstore4(px.s89ab, 2, p);
    if (first <= 3 && 3 < end) vstore4(px.scdef, 3, p);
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

// A normalised value as a byte: saturate(v * 255 + 0.5), truncated.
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

// B, G, R through the gamma stage (which leaves alpha at 255) as the bytes of a little-endian word.
static inline uint blt_bgr_word(float b, float g, float r, float gamma) {
    if (gamma != 1.0f) {
        // One call for the three; a call keeps the loop over work items from vectorising anyway.
        const float4 c = blt_power((float4)(b, g, r, 1.0f), gamma);
        b = c.x;
        g = c.y;
        r = c.z;
    }
    return blt_byte(b) | blt_byte(g) << 8 | blt_byte(r) << 16 | 0xFF000000u;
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
