// The scene-change arithmetic, shared by the kernels (compiled in front of
// them) and their CPU twins: OpenCL C and C++ alike, in one order of
// operations.
#ifndef PIXMILL_SCD_MATH_CL_H
#define PIXMILL_SCD_MATH_CL_H

#ifdef __OPENCL_VERSION__

#define SCD_FN static inline __attribute__((always_inline))
#define SCD_LOCAL __local
#define SCD_CONSTANT __constant
typedef uint scd_uint;
SCD_FN float scd_log(float x) { return native_log(x); }
SCD_FN float scd_exp(float x) { return exp(x); }
SCD_FN float scd_abs(float x) { return fabs(x); }

#else

#include <cmath>

namespace oxa {

#define SCD_FN inline
#define SCD_LOCAL
#define SCD_CONSTANT constexpr
typedef unsigned int scd_uint;
SCD_FN float scd_log(float x) { return std::log(x); }
SCD_FN float scd_exp(float x) { return std::exp(x); }
SCD_FN float scd_abs(float x) { return std::fabs(x); }

#endif

#define SCD_REGIONS_DIM 3
#define SCD_REGIONS 9
#define SCD_BINS 256
#define SCD_SHIFTS 3
// Bands of a region's rows, one work item each in the histogram kernel.
#define SCD_BANDS 16
// Work-groups of the divergence kernel: one per region and shift.
#define SCD_GROUPS (SCD_REGIONS * SCD_SHIFTS)

// Weights of the 11-tap smoothing, tap j weighing scd_weights[min(j, 10 - j)].
SCD_CONSTANT float scd_weights[6] = {0.00881223f, 0.02714358f, 0.06511406f, 0.12164907f, 0.17699835f, 0.20056541f};

SCD_FN int scd_clamp_int(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Bin v of the 11-tap smoothing of h (256 bins, ends clamped).
SCD_FN float scd_smoothed(const SCD_LOCAL float* h, int v) {
    float s = 0.0f;
    for (int j = 0; j <= 10; ++j) s += scd_weights[j < 10 - j ? j : 10 - j] * h[scd_clamp_int(v - 5 + j, 0, SCD_BINS - 1)];
    return s;
}

// One bin's term a ln(a / b) of the divergence.
SCD_FN float scd_term(float a, float b) { return a * scd_log(a / b); }

// A region's part of a shift's sum, in millionths: (1 - e^-(|d1| + |d2|)) / 9.
// Without previous histograms (the first frame) the region counts as a full cut.
SCD_FN scd_uint scd_region_share(float d1, float d2, int known) {
    const float res = known ? 1.0f - scd_exp(-(scd_abs(d1) + scd_abs(d2))) : 1.0f;
    return (scd_uint)(res / 9.0f * 1e6f);
}

// The frame's value from the three shifts' sums: the smallest, in [0, 1).
SCD_FN float scd_value(scd_uint a, scd_uint b, scd_uint c) {
    const scd_uint m = a < b ? a : b;
    return (float)(m < c ? m : c) / 1e6f;
}

// The history bits after a measured frame: bit 0 marks a cut.
SCD_FN scd_uint scd_history(scd_uint history, float value) { return (history << 1) | (value > 0.45f ? 1u : 0u); }

#ifndef __OPENCL_VERSION__
}  // namespace oxa
#endif

#endif
