// The frame analysis of the luma histogram: item b reads bin max(17, b) and
// clears bin b; item 0 then measures the peaks, advances the history and
// writes the luma strength.

#define FCR_LETTERBOX_MAX 17
#define FCR_MAX_STEP 7
#define FCR_LEVEL 0.075f
#define FCR_RANGE_BEGIN 0.99f
#define FCR_RANGE_END 2.0f
#define FCR_QUALIFIED 0x10000000u
#define FCR_FOUR_QUALIFIED 0xF0000000u

__kernel __attribute__((reqd_work_group_size(256, 1, 1)))
void FCAnalyzeHistogramYKernel_ver0(__global uint* histogram, int sliderValueIn, __global int* sliderValueOut,
                                    __global uint* history) {
    __local uint h[256];
    __local int begins[256];
    __local int ends[256];
    const int b = (int)get_local_id(0);
    h[b] = histogram[max(FCR_LETTERBOX_MAX, b)];
    barrier(CLK_LOCAL_MEM_FENCE | CLK_GLOBAL_MEM_FENCE);
    histogram[b] = 0;
    if (b != 0) return;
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
