// The gamma stage's power in straight-line code (compiled in front of the output-stage programs).
// It has no comparisons: PoCL's compiler packs like comparisons (and what feeds them) into short
// vectors, which stops it vectorising the loop over work items; masks come from sign bits instead.

// v (not -0) computed after dep (finite): dep * 0 is +0, so the sum is v. The dependence keeps the
// compiler from packing two like operations into a short vector.
__attribute__((always_inline)) static inline float blt_after(float v, float dep) { return v + dep * 0.0f; }

// The rounding error of the product p = a * b, exactly: what the library computes by splitting a
// and b into 12-bit halves, in one fused step.
__attribute__((always_inline)) static inline float blt_product_error(float a, float b, float p) {
    return fma(a, b, -p);
}

// All ones when v is 0 (v >= 0), else 0.
__attribute__((always_inline)) static inline int blt_zero_mask(int v) { return (v - 1) >> 31; }

// ln(x) for 0 < x < 16 as a head *hi and a tail *lo, in extra precision.
__attribute__((always_inline)) static inline void blt_log_parts(float x, float* hi, float* lo) {
#pragma OPENCL FP_CONTRACT OFF
    // x's mantissa in [2/3, 4/3) and exponent (a denormal x scaled by 2^30 first; for 0 these are
    // 1 and -157, which the power replaces).
    const int tiny = blt_zero_mask((int)(as_uint(x) >> 23));
    const float s = x * as_float(0x3F800000 + (tiny & (30 << 23)));
    const uint bits = as_uint(s);
    const float mant = as_float((bits & 0x807FFFFFu) | 0x3F000000u);
    const int low = (int)(as_uint(mant) - 0x3F2AAAABu) >> 31;
    const float m = mant * as_float(0x3F800000 + (low & 0x00800000));
    const int e = (int)((bits >> 23) & 0xFF) + (tiny & -30) - 126 + low;
    // r = (m - 1) / (m + 1) as a head and a tail.
    // num after den, so that the two are not packed together.
    const float den = m + 1.0f;
    const float num = blt_after(m, den) - 1.0f;
    const float denBack = den - m;
    const float denLo = (1.0f - denBack) + (m - (den - denBack));
    const float inv = 1.0f / den;
    const float q = num * inv;
    const float p = den * q;
    const float pLo = q * denLo + blt_product_error(den, q, p);
    const float pHi = p + pLo;
    const float pTail = pLo - (pHi - p);
    const float dHi = num - pHi;
    const float d = dHi + (((num - dHi) - pHi) - pTail);
    const float corr = inv * d;
    const float r = q + corr;
    const float rLo = corr - (r - q);
    // s2 = r * r.
    const float r2 = r * r;
    const float r2Lo = rLo * rLo + ((r * rLo) * 2.0f + blt_product_error(r, r, r2));
    const float s2 = r2 + r2Lo;
    const float s2Lo = r2Lo - (s2 - r2);
    const float poly = fma(s2, fma(s2, 0x1.ed89c2p-3f, 0x1.23e988p-2f), 0x1.999bdep-2f);
    // e * ln 2 (e has at most 8 bits: the library's split of it leaves a tail of 0).
    const float fe = (float)e;
    const float ln2Hi = fe * 0x1.62e43p-1f;
    const float ln2Lo = (fe * 0x1.0cp-15f + (fe * 0x1.62ep-1f - ln2Hi)) - fe * 0x1.05c61p-29f;
    const float ln2 = ln2Hi + ln2Lo;
    const float ln2Tail = ln2Lo - (ln2 - ln2Hi);
    // r^3 = r * s2.
    const float c = r * s2;
    const float cLo = (rLo * s2 + r * s2Lo) + blt_product_error(r, s2, c);
    const float cube = c + cLo;
    const float cubeLo = cLo - (cube - c);
    // The series' tail s2 * poly + 2/3.
    const float t = s2 * poly;
    const float tLo = s2Lo * poly + blt_product_error(s2, poly, t);
    const float tHi = t + tLo;
    const float tTail = tLo - (tHi - t);
    const float u = tHi + 0x1.555554p-1f;
    const float uLo = (tTail + 0x1.e7202p-29f) + (tHi - (u + -0x1.555554p-1f));
    const float series = u + uLo;
    const float seriesLo = uLo - (series - u);
    // r^3 * series.
    const float v = cube * series;
    const float vLo = (cubeLo * series + cube * seriesLo) + blt_product_error(cube, series, v);
    const float w = v + vLo;
    const float wLo = vLo - (w - v);
    // 2r + w, then + e ln 2.
    const float twoR = r * 2.0f;
    const float a = twoR + w;
    const float aLo = ((rLo * 2.0f) + wLo) + (w - (a - twoR));
    const float l = a + aLo;
    const float lLo = aLo - (l - a);
    const float sum = l + ln2;
    const float sumBack = sum - ln2;
    const float sumLo = (l - sumBack) + (ln2 - (sum - sumBack));
    const float tails = lLo + ln2Tail;
    const float tailsBack = tails - ln2Tail;
    const float tailsLo = (lLo - tailsBack) + (ln2Tail - (tails - tailsBack));
    const float z = sumLo + tails;
    const float h = sum + z;
    const float g = tailsLo + (z - (h - sum));
    *hi = h + g;
    *lo = g - (*hi - h);
}

// exp(hi + lo) for the head and tail of an exponent hi in (-220, 6).
__attribute__((always_inline)) static inline float blt_exp_parts(float hi, float lo) {
#pragma OPENCL FP_CONTRACT OFF
    // n = rint(hi / ln 2), as the library rounds (half to even).
    const float n = rint(hi * 0x1.715476p+0f);
    // hi + lo - n ln 2 in three steps.
    const float k1 = n * 0x1.62e4p-1f;
    const float d1 = hi - k1;
    const float d1Back = d1 - hi;
    const float e1 = lo + ((hi - (d1 - d1Back)) - (k1 + d1Back));
    const float f1 = d1 + e1;
    const float f1Lo = e1 - (f1 - d1);
    const float k2 = n * 0x1.7f78p-20f;
    const float d2 = f1 - k2;
    const float e2 = f1Lo + ((f1 - d2) - k2);
    const float f2 = d2 + e2;
    const float f2Lo = e2 - (f2 - d2);
    const float k3 = n * 0x1.473de6p-34f;
    const float d3 = f2 - k3;
    const float e3 = f2Lo + ((f2 - d3) - k3);
    const float x = d3 + e3;
    const float xLo = e3 - (x - d3);
    const float poly =
        fma(x, fma(x, fma(x, fma(x, 0x1.6850e4p-10f, 0x1.123bccp-7f), 0x1.555b98p-5f), 0x1.55548ep-3f), 0x1.fffff8p-2f);
    // x + x^2 * poly.
    const float x2 = x * x;
    const float x2Lo = xLo * xLo + ((x * xLo) * 2.0f + blt_product_error(x, x, x2));
    const float s = x2 + x2Lo;
    const float sLo = x2Lo - (s - x2);
    const float q = poly * s;
    const float qLo = poly * sLo + blt_product_error(poly, s, q);
    const float p = q + qLo;
    const float pLo = qLo - (p - q);
    const float y = x + p;
    const float yLo = (xLo + pLo) + (p - (y - x));
    const float one = (y + yLo) + 1.0f;
    // Times 2^n: four steps of 2^(16k) and the rest (n >= -320 here), then 0 below e^-104.
    const int ni = (int)n;
    const int sign = ni >> 31;
    const int k = ((ni + sign) >> 6) - sign;
    const float step = as_float(((uint)(k * 16) << 23) + 0x3F800000u);
    const float rest = as_float(((uint)(k * 448 + ni) << 23) + 0x3F800000u);
    const float out = one * step * step * step * step * rest;
    return as_float(as_int(out) & ~(as_int(hi + 104.0f) >> 31));
}

// pow(x, g) for 0 <= x < 16 and 0.4 <= g <= 2, bit for bit the value of the device library's pow
// (whose call keeps a work-item loop from vectorising): exp(g * ln x) in extra precision.
__attribute__((always_inline)) static inline float blt_pow(float x, float g) {
#pragma OPENCL FP_CONTRACT OFF
    float lnHi, lnLo;
    blt_log_parts(x, &lnHi, &lnLo);
    const float m = g * lnHi;
    const float mLo = g * lnLo + blt_product_error(g, lnHi, m);
    const float prod = m + mLo;
    const float e = blt_exp_parts(prod, mLo - (prod - m));
    // 1 for x = 1, 0 for x = 0.
    const int one = blt_zero_mask((int)(as_uint(x) ^ 0x3F800000u)), zero = blt_zero_mask(as_int(x));
    return as_float((as_int(e) & ~(one | zero)) | (one & 0x3F800000));
}

// The gamma stage of one channel: its power gamma, negatives as 0 (c is not NaN).
__attribute__((always_inline)) static inline float blt_power(float c, float gamma) {
    return blt_pow(as_float(max(as_int(c), 0)), gamma);
}

// The gamma stage of a channel after another channel's power (see blt_after; a -0 c becomes +0,
// which the stage takes as 0 too), so that the channels' powers are not packed together.
__attribute__((always_inline)) static inline float blt_power_after(float c, float gamma, float after) {
    return blt_power(blt_after(c, after), gamma);
}

// B, G and R through the gamma stage.
__attribute__((always_inline)) static inline void blt_power3(float* b, float* g, float* r, float gamma) {
    *b = blt_power(*b, gamma);
    *g = blt_power_after(*g, gamma, *b);
    *r = blt_power_after(*r, gamma, *g);
}
