// The per-pixel field measure of the cadence detector, shared by the kernel
// (compiled in front of cadence_detect.cl) and its CPU twin.
#ifndef PIXMILL_CADENCE_STATS_CL_H
#define PIXMILL_CADENCE_STATS_CL_H

#ifdef __OPENCL_VERSION__
#define CAD_FN static inline __attribute__((always_inline))
#else
namespace oxa {
#define CAD_FN inline
#endif

CAD_FN int cad_abs(int v) { return v < 0 ? -v : v; }

// One measured pixel. dp, dn: the [1 2 1] sums of the previous and the next
// field's rows; nAbove, c1, n, c2, nBelow: the 3-pixel sums of the woven column
// from the top. Bit 0 a combing pixel, bit 1 a differing one, bits 2.. |d| / 4.
CAD_FN int cad_measure(int dp, int dn, int nAbove, int c1, int n, int c2, int nBelow) {
    const int d = cad_abs(dp - dn);
    const int a = nAbove - 2 * c1 + n;
    const int b = c1 - 2 * n + c2;
    const int c = n - 2 * c2 + nBelow;
    const int comb = cad_abs(a) >= 60 && cad_abs(b) >= 60 && cad_abs(c) >= 60 && a * c > 0 && a * b < 0 && d >= 81;
    return comb | ((d >= 80) << 1) | ((d / 4) << 2);
}

#ifndef __OPENCL_VERSION__
}  // namespace oxa
#endif

#endif
