// The raw histograms divided into 16-bit bins and cleared; the luma
// histogram's centre, weighted by the squared counts, in the first four bytes.

__kernel __attribute__((reqd_work_group_size(256, 1, 1)))
void HistNorm(__global uint* histogram, __global ushort* normalized, uint scaleFactor) {
    __local ulong weighted[256], weights[256];
    const int id = (int)get_global_id(0);
    const int g = (int)get_local_id(0);
    if (id >= 256) {
        const int k = id - 256;
        if (k >= 2) normalized[k] = (ushort)(histogram[k] / max(scaleFactor, 1u));
        histogram[k] = 0;
        return;
    }
    const ulong h = histogram[512 + g];
    weighted[g] = h * h * (ulong)g;
    weights[g] = h * h;
    histogram[512 + g] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int stride = 128; stride > 0; stride >>= 1) {
        if (g < stride) {
            weighted[g] += weighted[g + stride];
            weights[g] += weights[g + stride];
        }
        barrier(CLK_LOCAL_MEM_FENCE);
    }
    if (g == 0) ((__global float*)normalized)[0] = weights[0] ? (float)weighted[0] / (float)weights[0] : 0.0f;
}
