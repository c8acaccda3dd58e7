// Helpers of the two table-scaling programs (compiled after blt_common.cl). Their kernels run one
// pixel per work item, in groups of one row that never reach past its end (blt_group_first), so that
// no item tests an edge.

// Column x of four source rows weighed with the four weights at w.
static inline float blt_column_sum(__global const uchar* r0, __global const uchar* r1, __global const uchar* r2,
                                   __global const uchar* r3, size_t x, __global const float* w) {
    return w[0] * (float)r0[x] + w[1] * (float)r1[x] + w[2] * (float)r2[x] + w[3] * (float)r3[x];
}

// Row y clamped into the plane.
static inline __global const uchar* blt_clamped_row(qor_desc src, int y) {
    return qor__row_d(src, clamp(y, 0, src.height - 1));
}

// The four bytes of row r from column at on, in one load.
static inline uint blt_window(__global const uchar* r, int at) { return *(__global const blt_unaligned_uint*)(r + at); }

// The byte at shift s of each of four rows' windows weighed with the four weights at w, summed as
// blt_column_sum sums.
static inline float blt_window_sum(uint t0, uint t1, uint t2, uint t3, uint s, __global const float* w) {
    return w[0] * (float)((t0 >> s) & 0xFF) + w[1] * (float)((t1 >> s) & 0xFF) + w[2] * (float)((t2 >> s) & 0xFF) +
           w[3] * (float)((t3 >> s) & 0xFF);
}

// The sum of the destination column of local item lx from the windows t0..t3 of its four source
// rows: each of its taps' four bytes weighed vertically with wv, the taps weighed with
// weights[k * width + lx] (as bltScaleWeights leaves them). positions from the group's first column,
// width columns: the taps' shifts at words k * width + lx (k = 0..3).
static inline float blt_window_value(uint t0, uint t1, uint t2, uint t3, __global const int* positions,
                                     __global const float* weights, int width, size_t lx, __global const float* wv) {
    __global const int* p1 = positions + width;
    __global const int* p2 = p1 + width;
    __global const int* p3 = p2 + width;
    __global const float* w1 = weights + width;
    __global const float* w2 = w1 + width;
    __global const float* w3 = w2 + width;
    return weights[lx] * blt_window_sum(t0, t1, t2, t3, (uint)positions[lx], wv) +
           w1[lx] * blt_window_sum(t0, t1, t2, t3, (uint)p1[lx], wv) +
           w2[lx] * blt_window_sum(t0, t1, t2, t3, (uint)p2[lx], wv) +
           w3[lx] * blt_window_sum(t0, t1, t2, t3, (uint)p3[lx], wv);
}

// blt_window_value from source rows r0..r3, the window's first column at word 5 * width + lx.
static inline float blt_window_pixel(__global const uchar* r0, __global const uchar* r1, __global const uchar* r2,
                                     __global const uchar* r3, __global const int* positions,
                                     __global const float* weights, int width, size_t lx, __global const float* wv) {
    const int at = (positions + 5 * width)[lx];
    return blt_window_value(blt_window(r0, at), blt_window(r1, at), blt_window(r2, at), blt_window(r3, at), positions,
                            weights, width, lx, wv);
}

// blt_window_value + 0.5, clamped to the range of the middle rows' middle taps.
__attribute__((always_inline)) static inline float blt_window_value_clamped(uint t0, uint t1, uint t2, uint t3, __global const int* positions,
                                    __global const float* weights, int width, size_t lx, __global const float* wv) {
    const float v = blt_window_value(t0, t1, t2, t3, positions, weights, width, lx, wv) + 0.5f;
    const uint s1 = (uint)(positions + width)[lx], s2 = (uint)(positions + 2 * width)[lx];
    const uint a1 = (t1 >> s1) & 0xFF, a2 = (t1 >> s2) & 0xFF, b1 = (t2 >> s1) & 0xFF, b2 = (t2 >> s2) & 0xFF;
    const uint lo1 = min(a1, b1), lo2 = min(a2, b2), hi1 = max(a1, b1), hi2 = max(a2, b2);
    return clamp(v, (float)min(lo1, lo2), (float)max(hi1, hi2));
}
