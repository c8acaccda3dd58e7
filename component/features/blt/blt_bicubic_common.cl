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

// The sum of the destination column of local item lx from source rows r0..r3: each of its taps'
// four bytes weighed vertically with wv, the taps weighed with weights[k * width + lx] (as
// bltScaleWeights leaves them). positions from the group's first column, width columns: the taps'
// shifts at words k * width + lx (k = 0..3), the window's first column at word 5 * width + lx.
static inline float blt_window_pixel(__global const uchar* r0, __global const uchar* r1, __global const uchar* r2,
                                     __global const uchar* r3, __global const int* positions,
                                     __global const float* weights, int width, size_t lx, __global const float* wv) {
    const int at = (positions + 5 * width)[lx];
    const uint t0 = blt_window(r0, at), t1 = blt_window(r1, at), t2 = blt_window(r2, at), t3 = blt_window(r3, at);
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
