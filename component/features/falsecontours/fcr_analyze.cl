// The luma histogram and its frame analysis in one launch (after the
// histogram program): the groups count their bands into histogram[0 .. 255]
// as the histogram kernel does, each then adds one to histogram[256], and
// the group that adds last analyses the whole: item b takes bin b, clearing
// it, and reads bin max(17, b); item 0 then measures the peaks, advances the
// history and writes the luma strength, and clears histogram[256].

#define FCR_LETTERBOX_MAX 17
#define FCR_MAX_STEP 7
#define FCR_LEVEL 0.075f
#define FCR_RANGE_BEGIN 0.99f
#define FCR_RANGE_END 2.0f
#define FCR_QUALIFIED 0x10000000u
#define FCR_FOUR_QUALIFIED 0xF0000000u

__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void FCAnalyzeHistogramYKernel(__global uint* histogram, __global const uchar* frame, int sliderValueIn,
                               __global int* sliderValueOut, __global uint* history) {
    __local uint counts[256 * DC_COUNTERS];
    __local int last;
    __local int begins[256];
    __local int ends[256];
    if (!dc_histogram_group(histogram, frame, 0, 0, counts)) return;
    const int b = (int)(get_local_id(1) * get_local_size(0) + get_local_id(0));
    barrier(CLK_GLOBAL_MEM_FENCE);
    if (b == 0) last = atomic_inc(&histogram[256]) == (uint)dc_histogram_bands(frame, 0) - 1u;
    barrier(CLK_LOCAL_MEM_FENCE);
    if (!last) return;
    counts[b] = atomic_xchg(&histogram[b], 0u);
    barrier(CLK_LOCAL_MEM_FENCE);
    __local uint* h = counts + 256;
    h[b] = counts[max(FCR_LETTERBOX_MAX, b)];
    barrier(CLK_LOCAL_MEM_FENCE);
    if (b != 0) return;
    histogram[256] = 0;
    uint m = 0;
    for (int k = FCR_LETTERBOX_MAX; k < 256; ++k) m = max(m, h[k]);
    int n = 0, nEnds = 0;
    for (int k = 0; k < 256; ++k) {
        const float c = (float)max(1u, h[k]);
        const float p = (float)max(1u, h[max(1, k) - 1]);
        if (c > FCR_LEVEL * (float)m && p < FCR_LEVEL * c) begins[n++] = k;
        if (p > c / FCR_LEVEL) ends[nEnds++] = k;
    }
    float sum = 0.0f;
    bool open = false;
    int previous = 0;
    for (int i = 0; i < n; ++i) {
        int e = 0;
        while (e < nEnds && ends[e] <= begins[i]) ++e;
        if (begins[i] - previous > FCR_MAX_STEP) {
            if (e == nEnds) open = true;
            else sum += (float)(ends[e] - begins[i]);
        }
        previous = begins[i];
    }
    const float avg = n > 0 ? sum / (float)n : 0.0f;
    const bool qualifies = !open && n > 1 && FCR_RANGE_BEGIN <= avg && avg <= FCR_RANGE_END;
    const uint hist = (*history << 1) | (qualifies ? FCR_QUALIFIED : 0u);
    *history = hist;
    const float alpha = clamp((avg - FCR_RANGE_BEGIN) / (FCR_RANGE_END - FCR_RANGE_BEGIN), 0.0f, 1.0f);
    *sliderValueOut = (alpha < 1.0f && hist == FCR_FOUR_QUALIFIED) ? (int)((float)sliderValueIn * alpha) : sliderValueIn;
}
