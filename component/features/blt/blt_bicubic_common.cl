// Helpers of the two table-scaling programs (compiled after blt_common.cl). Their kernels run one
// pixel per work item, in groups of one row that never reach past its end (blt_column_in), so that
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

// This work item's column in a row of width columns (at least the group's size) that the groups
// cover: the last group moves back to end with the row, its first items repeating columns of the
// group before it, so that a group's columns stay consecutive.
static inline int blt_column_in(int width) {
    return (int)get_global_id(0) - max(0, (int)((get_group_id(0) + 1) * get_local_size(0)) - width);
}

// The horizontal pass's sum for destination column x of one row s of vertical sums: the four
// sums at the columns of words k * width + x of positions, with weights[k * width + x].
static inline float blt_row_sum(__global const float* s, __global const int* positions,
                                __global const float* weights, int width, int x) {
    return weights[x] * s[positions[x]] + weights[width + x] * s[positions[width + x]] +
           weights[2 * width + x] * s[positions[2 * width + x]] + weights[3 * width + x] * s[positions[3 * width + x]];
}
