// The false-contour detection arithmetic, shared by the kernels (compiled in
// front of them) and their CPU twins: OpenCL C and C++ alike, in one order of
// operations, so both give the same bits.
#ifndef PIXMILL_FCR_MATH_CL_H
#define PIXMILL_FCR_MATH_CL_H

#ifdef __OPENCL_VERSION__
#define FCR_FN static inline __attribute__((always_inline))
#define FCR_INFINITY INFINITY
#define FCR_GLOBAL __global
#define FCR_UNROLL _Pragma("unroll")
typedef uchar fcr_byte;
#else
#include <limits>
namespace oxa {
#define FCR_FN inline
#define FCR_INFINITY std::numeric_limits<float>::infinity()
#define FCR_GLOBAL
#define FCR_UNROLL
typedef unsigned char fcr_byte;
#endif

#define FCR_COLOR_LOW_THR 20
#define FCR_COLOR_HIGH_THR 245

// min, max and the step measure of 16 window values.
typedef struct {
    int min, max;
    float steps;
} FcrWindow;

FCR_FN int fcr_clamp_int(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
FCR_FN float fcr_clamp_float(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The 4 x 4 window at r, rows pitch bytes apart and samples step bytes apart
// across: its samples read once for their minimum and maximum and once more
// for their counts, in scalar code that a loop over windows vectorises.
// steps = sum over v of (c(v + 1) - c(v))^2 / 512, c(v) the count of value v;
// only measured when the spread is below 7 (larger spreads are not smoothed).
FCR_FN FcrWindow fcr_window(FCR_GLOBAL const fcr_byte* r, long pitch, int step) {
    FcrWindow w;
    w.min = r[0];
    w.max = r[0];
    FCR_UNROLL
    for (int j = 0; j < 4; ++j)
        FCR_UNROLL
        for (int i = 0; i < 4; ++i) {
            const int v = r[j * pitch + i * step];
            w.min = v < w.min ? v : w.min;
            w.max = v > w.max ? v : w.max;
        }
    // Nibble v - min of counts: c(v), for v within 7 of min (the rest wrap,
    // unused); no count reaches 16 unless all samples are equal.
    unsigned counts = 0;
    FCR_UNROLL
    for (int j = 0; j < 4; ++j)
        FCR_UNROLL
        for (int i = 0; i < 4; ++i) counts += 1u << ((4 * (r[j * pitch + i * step] - w.min)) & 31);
    const int spread = w.max - w.min;
    int sum = 0, previous = 0;
    FCR_UNROLL
    for (int k = 0; k < 8; ++k) {
        const int c = (int)((counts >> (4 * k)) & 15u);
        sum += (c - previous) * (c - previous);
        previous = c;
    }
    w.steps = spread >= 7 ? 0.0f : (spread == 0 ? 1.0f : (float)sum / 512.0f);
    return w;
}

// The luma entry before the staircase test; clamp = the size clamp.
FCR_FN float fcr_luma_entry(FcrWindow w, float sizeClamp) {
    const int spread = w.max - w.min;
    if (spread == 0) return 1.0f;
    if (w.max < FCR_COLOR_LOW_THR || w.min > FCR_COLOR_HIGH_THR || spread >= 7) return FCR_INFINITY;
    return w.steps < sizeClamp ? w.steps : sizeClamp;
}

FCR_FN float fcr_size_clamp(int width, int height) {
    return fcr_clamp_float((float)width * (float)height / 2073600.0f, 0.25f, 1.0f);
}

FCR_FN int fcr_mid(int x, int y, int z) {
    const int a = x > y ? x : y;
    const int b = y > z ? y : z;
    return a < b ? a : b;
}

// Window sums of the centre and its eight neighbours 16 samples away; true
// when the neighbourhood looks like a staircase (score 4 or more).
FCR_FN bool fcr_staircase(int c, int t, int b, int l, int r, int tl, int tr, int bl, int br) {
    const int score = (t == fcr_mid(t, tl, tr)) + (b == fcr_mid(b, bl, br)) + (l == fcr_mid(l, tl, bl)) +
                      (r == fcr_mid(r, tr, br)) +
                      2 * ((c == fcr_mid(c, t, b)) + (c == fcr_mid(c, l, r)) + (c == fcr_mid(c, tl, br)) +
                           (c == fcr_mid(c, tr, bl)));
    return score >= 4;
}

// Whether the staircase test applies to a window at corner (x0, y0).
FCR_FN bool fcr_staircase_applies(int strength, int x0, int y0, int width, int height, float entry) {
    return strength < 51 && 16 < x0 && x0 < width - 20 && 16 < y0 && y0 < height - 20 && entry < 1.0f;
}

// The chroma entry of 16 samples.
FCR_FN float fcr_chroma_entry(FcrWindow w) {
    const int spread = w.max - w.min;
    if (spread >= 4) return FCR_INFINITY;
    if (spread == 0) return 1.0f;
    return w.steps;
}

#ifndef __OPENCL_VERSION__
}  // namespace oxa
#endif

#endif
