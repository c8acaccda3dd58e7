// The scene-change value of a frame. Group (r, s) compares region r's
// normalised, smoothed histogram, shifted by s - 1 bins, with the previous
// frame's by a symmetric divergence and adds its share to values[s]. The last
// group to finish publishes the smallest of the three sums in record[0] and the
// history bits in record[1], then, since every group has read them by then,
// makes this frame's histograms the previous ones and clears the counts.

// The sum of a's SCD_BINS values, halves apart first, as the twin adds them;
// one item runs it (a barrier in each step would make a work-item loop of
// every step), a folds in place.
SCD_FN float scd_tree_sum(__local float* a) {
    for (int step = SCD_BINS / 2; step > 0; step >>= 1)
        for (int v = 0; v < step; ++v) a[v] += a[v + step];
    return a[0];
}

// Region r's smoothed histogram plus one, shifted by `shift` bins (the bin left
// empty keeps 1, the bin pushed out is dropped), over its sum; item v's bin.
// h, f (258 entries, f[1 + v] for bin v) and sums are the group's scratch.
SCD_FN float scd_normalised(__global const uint* current, int r, int shift, int v, __local float* h,
                            __local float* f, __local float* sums) {
    h[v] = (float)current[SCD_BINS * r + v];
    barrier(CLK_LOCAL_MEM_FENCE);
    const float smoothed = scd_smoothed(h, v);
    f[1 + v] = 1.0f;
    barrier(CLK_LOCAL_MEM_FENCE);
    f[1 + v + shift] = smoothed + 1.0f;
    barrier(CLK_LOCAL_MEM_FENCE);
    if (v == 0) {
        for (int j = 0; j < SCD_BINS; ++j) sums[j] = f[1 + j];
        scd_tree_sum(sums);
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const float normalised = f[1 + v] / sums[0];
    barrier(CLK_LOCAL_MEM_FENCE);
    return normalised;
}

__kernel __attribute__((reqd_work_group_size(SCD_BINS, 1, 1)))
void SCDDivergence(__global uint* current, __global float* previous, __global uint* values,
                   __global uint* valuesPrev, __global uint* record) {
    __local float h[SCD_BINS], f[SCD_BINS + 2], d1[SCD_BINS], d2[SCD_BINS];
    __local int last;
    const int v = (int)get_local_id(0), r = (int)get_group_id(0), s = (int)get_global_id(1);
    const float cur = scd_normalised(current, r, s - 1, v, h, f, d1);
    const float prev = previous[SCD_BINS * r + v];
    const int known = previous[SCD_BINS * r] > 0.0f;
    d1[v] = known ? scd_term(cur, prev) : 0.0f;
    d2[v] = known ? scd_term(prev, cur) : 0.0f;
    // The group's reads of current and previous end before it counts itself done.
    barrier(CLK_LOCAL_MEM_FENCE | CLK_GLOBAL_MEM_FENCE);
    if (v == 0) {
        const float sum1 = scd_tree_sum(d1);
        atomic_add(&values[s], scd_region_share(sum1, scd_tree_sum(d2), known));
        mem_fence(CLK_GLOBAL_MEM_FENCE);
        last = atomic_inc(&record[2]) == SCD_GROUPS - 1;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (last && v == 0) {
        mem_fence(CLK_GLOBAL_MEM_FENCE);
        const float value = scd_value(atomic_or(&values[0], 0u), atomic_or(&values[1], 0u),
                                      atomic_or(&values[2], 0u));
        record[0] = as_uint(value);
        record[1] = scd_history(record[1], value);
        atomic_xchg(&record[2], 0u);
    }
    // A loop of a count the whole group shares, not a branch: PoCL runs the
    // barriers inside a branch on a local value wrongly.
    const int regions = last ? SCD_REGIONS : 0;
    for (int q = 0; q < regions; ++q) {
        previous[SCD_BINS * q + v] = scd_normalised(current, q, 0, v, h, f, d1);
        current[SCD_BINS * q + v] = 0;
    }
    if (r == 0 && v == 0) valuesPrev[s] = 0;
}
