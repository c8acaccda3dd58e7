// Field statistics of the cadence detector: one 32-bit texel (4 pixels) of
// every other row pair per work item. prev, curr and next are field planes;
// texel columns 1 .. width / 4 - 2 and rows i = 1 .. halfHeight - 2 are
// measured. A group sums its counts and takes its maximum in local memory and
// one work item merges them into stats: [0] max |d| / 4, [1] differing
// pixels, [2] combing pixels.
__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void CalcDiffAndWave(__global const uchar* restrict prev, __global const uchar* restrict curr,
                     __global const uchar* restrict next, int width, int halfHeight, int isOddField,
                     __global uint* restrict stats) {
    __local uint diffs[256];
    __local uint combs[256];
    __local uint maxima[256];
    const int tx = (int)get_global_id(0);
    const int i = (int)get_global_id(1);
    const int lid = (int)(get_local_id(1) * 16 + get_local_id(0));
    uint diff = 0;
    uint comb = 0;
    uint maximum = 0;
    if (tx >= 1 && tx <= width / 4 - 2 && i >= 1 && i <= halfHeight - 2) {
        const int o = isOddField ? 1 : 0;
        const int rn = 2 * i + o;
        const int c1 = isOddField ? 2 * i : 2 * i - 1;
        __global const uchar* p = qor_row(prev, rn);
        __global const uchar* nu = qor_row(next, rn - 2);
        __global const uchar* nm = qor_row(next, rn);
        __global const uchar* nd = qor_row(next, rn + 2);
        __global const uchar* cu = qor_row(curr, c1);
        __global const uchar* cd = qor_row(curr, c1 + 2);
        for (int x = 4 * tx; x < 4 * tx + 4; ++x) {
            const int m = cad_measure(p[x - 1] + 2 * p[x] + p[x + 1], nm[x - 1] + 2 * nm[x] + nm[x + 1],
                                      nu[x - 1] + nu[x] + nu[x + 1], cu[x - 1] + cu[x] + cu[x + 1],
                                      nm[x - 1] + nm[x] + nm[x + 1], cd[x - 1] + cd[x] + cd[x + 1],
                                      nd[x - 1] + nd[x] + nd[x + 1]);
            comb += (uint)(m & 1);
            diff += (uint)((m >> 1) & 1);
            maximum = max(maximum, (uint)(m >> 2));
        }
    }
    diffs[lid] = diff;
    combs[lid] = comb;
    maxima[lid] = maximum;
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int stride = 128; stride > 0; stride >>= 1) {
        if (lid < stride) {
            diffs[lid] += diffs[lid + stride];
            combs[lid] += combs[lid + stride];
            maxima[lid] = max(maxima[lid], maxima[lid + stride]);
        }
        barrier(CLK_LOCAL_MEM_FENCE);
    }
    if (lid == 0) {
        atomic_max(&stats[0], maxima[0]);
        atomic_add(&stats[1], diffs[0]);
        atomic_add(&stats[2], combs[0]);
    }
}
