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

// The horizontal pass's sum for the destination column of local item lx from a row s of vertical
// sums: the four sums at the columns of words k * width + lx of positions, with weights[k * width +
// lx] (both from the group's first column).
static inline float blt_row_sum(__global const float* s, __global const int* positions,
                                __global const float* weights, int width, size_t lx) {
    __global const int* p1 = positions + width;
    __global const int* p2 = p1 + width;
    __global const int* p3 = p2 + width;
    __global const float* w1 = weights + width;
    __global const float* w2 = w1 + width;
    __global const float* w3 = w2 + width;
    return weights[lx] * s[positions[lx]] + w1[lx] * s[p1[lx]] + w2[lx] * s[p2[lx]] + w3[lx] * s[p3[lx]];
}
