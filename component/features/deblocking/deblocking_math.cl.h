// The deblocking arithmetic, shared by the kernels (compiled in front of
// deblocking.cl) and their CPU twins: OpenCL C and C++ alike, in the same
// order of operations, so both give the same bits.
#ifndef PIXMILL_DEBLOCKING_MATH_CL_H
#define PIXMILL_DEBLOCKING_MATH_CL_H

#ifdef __OPENCL_VERSION__

#define DBK_FN static inline __attribute__((always_inline))
DBK_FN float dbk_sqrt(float x) { return __builtin_sqrtf(x); }
DBK_FN float dbk_float_bits(int bits) { return as_float(bits); }
DBK_FN float dbk_abs(float x) { return __builtin_fabsf(x); }
DBK_FN float dbk_max(float a, float b) { return __builtin_fmaxf(a, b); }
DBK_FN float dbk_min(float a, float b) { return __builtin_fminf(a, b); }

#else

#include <cmath>
#include <cstring>

namespace oxa {

#define DBK_FN inline
DBK_FN float dbk_sqrt(float x) { return std::sqrt(x); }
DBK_FN float dbk_float_bits(int bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
DBK_FN float dbk_abs(float x) { return std::fabs(x); }
DBK_FN float dbk_max(float a, float b) { return std::fmax(a, b); }
DBK_FN float dbk_min(float a, float b) { return std::fmin(a, b); }

#endif

DBK_FN int dbk_clamp_int(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A float result as a byte: rounded half up, limited to 0..255.
DBK_FN int dbk_byte(float v) { return dbk_clamp_int((int)(v + 0.5f), 0, 255); }

// The edge threshold of a strength 1..100.
DBK_FN float dbk_threshold(int strength) {
    const int t = 18 * strength - 116;
    return (float)(t > 100 ? t : 100);
}

// e^x for |x| <= 80: x = k ln2 + r with |r| <= ln2 / 2, e^r from its series
// to degree 7 (within 2 ulp); ln2 in two parts, so that k ln2 loses nothing.
DBK_FN float dbk_exp(float x) {
    const int k = (int)(x * 1.44269504f + (x < 0.0f ? -0.5f : 0.5f));
    const float r = (x - (float)k * 0.693145751953125f) - (float)k * 1.42860677e-6f;
    float p = 1.0f / 5040.0f;
    p = p * r + 1.0f / 720.0f;
    p = p * r + 1.0f / 120.0f;
    p = p * r + 1.0f / 24.0f;
    p = p * r + 1.0f / 6.0f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;
    return p * dbk_float_bits((k + 127) << 23);
}

// 1 / (1 + e^z); 0 above z = 80, where it is below 2e-35 and changes no byte.
DBK_FN float dbk_falling_sigmoid(float z) {
    const float s = 1.0f / (1.0f + dbk_exp(dbk_min(dbk_max(z, -80.0f), 80.0f)));
    return z > 80.0f ? 0.0f : s;
}

// Six luma values across a boundary, which lies between c2 and c3.
typedef struct {
    float c0, c1, c2, c3, c4, c5;
} DbkLine;

DBK_FN DbkLine dbk_line(float c0, float c1, float c2, float c3, float c4, float c5) {
    DbkLine l;
    l.c0 = c0;
    l.c1 = c1;
    l.c2 = c2;
    l.c3 = c3;
    l.c4 = c4;
    l.c5 = c5;
    return l;
}

// What detection gathers over the eight lines of a boundary.
typedef struct {
    float sum1, sumL, sumR, dmax, dmin;
    float min1, max1, min2, max2;  // of c0..c2 and of c3..c5
    float edge;                    // the sum of the sixteen edge values
    int nL, nR;                    // centres c2 and c3 whose edge value is 1 or more
} DbkMeasure;

// A boundary's weight and mode (0, 1 or 2).
typedef struct {
    float weight;
    int mode;
} DbkBoundary;

// The edge value of a centre from its Sobel-like gradients.
DBK_FN float dbk_edge_value(float gx, float gy, float threshold) {
    return dbk_max(0.0f, dbk_sqrt(gx * gx + gy * gy) - threshold) / 100.0f;
}

// Gradient across the lines at centre column c of line p (a above, b below), and along them.
DBK_FN float dbk_gx(float a0, float a2, float p0, float p2, float b0, float b2) {
    return -3.0f * a0 + 3.0f * a2 - 10.0f * p0 + 10.0f * p2 - 3.0f * b0 + 3.0f * b2;
}
DBK_FN float dbk_gy(float a0, float a1, float a2, float b0, float b1, float b2) {
    return -3.0f * a0 - 10.0f * a1 - 3.0f * a2 + 3.0f * b0 + 10.0f * b1 + 3.0f * b2;
}

// Adds line p, with its neighbours a and b for the edge measure.
DBK_FN void dbk_measure_line(DbkMeasure* m, DbkLine a, DbkLine p, DbkLine b, float threshold) {
    const float d = dbk_abs(p.c2 - p.c3);
    m->sum1 += d;
    m->sumL += dbk_abs(p.c1 - p.c2);
    m->sumR += dbk_abs(p.c3 - p.c4);
    m->dmax = dbk_max(m->dmax, d);
    m->dmin = dbk_min(m->dmin, d);
    m->min1 = dbk_min(m->min1, dbk_min(p.c0, dbk_min(p.c1, p.c2)));
    m->max1 = dbk_max(m->max1, dbk_max(p.c0, dbk_max(p.c1, p.c2)));
    m->min2 = dbk_min(m->min2, dbk_min(p.c3, dbk_min(p.c4, p.c5)));
    m->max2 = dbk_max(m->max2, dbk_max(p.c3, dbk_max(p.c4, p.c5)));
    const float sL = dbk_edge_value(dbk_gx(a.c1, a.c3, p.c1, p.c3, b.c1, b.c3),
                                    dbk_gy(a.c1, a.c2, a.c3, b.c1, b.c2, b.c3), threshold);
    const float sR = dbk_edge_value(dbk_gx(a.c2, a.c4, p.c2, p.c4, b.c2, b.c4),
                                    dbk_gy(a.c2, a.c3, a.c4, b.c2, b.c3, b.c4), threshold);
    m->edge += sL;
    m->edge += sR;
    m->nL += (int)sL > 0 ? 1 : 0;
    m->nR += (int)sR > 0 ? 1 : 0;
}

// The weight and mode of a boundary from its measures.
DBK_FN DbkBoundary dbk_boundary(DbkMeasure m) {
    float res = m.sum1 - m.sumL - m.sumR;
    if (m.sum1 > 0.001f && 0.4f * m.sum1 - m.dmax < 0.001f) res = -1234.0f;
    if (m.sum1 > 80.0f && m.sum1 < 300.0f && m.dmax - m.dmin - 0.05f * m.sum1 < 0.001f &&
        res - 0.6f * m.sum1 < 0.001f)
        res = -1234.0f;
    float e = m.edge;
    if (m.nL > 6 || m.nR > 6) e = 140.0f;
    if (m.nL + m.nR > 8) e = 69.0f;
    const float mm1 = m.max1 - m.min1;
    const float mm2 = m.max2 - m.min2;
    const float mx = dbk_max(mm1, mm2);
    const float lim = dbk_min(256.0f, 3.0f * mx + 100.0f);
    const float t = mx < 6.0f ? 80.0f : 600.0f;
    const float a = dbk_max(0.0f, m.sum1 - t);
    const float ramp = dbk_min(1.0f, e / 70.0f);
    const float sigmoid = dbk_falling_sigmoid(-25.0f * (res / (m.sum1 + 1.0f) + 0.15f));
    float weight = dbk_max(0.0f, sigmoid - (ramp * ramp + a / (a + 0.1f * t)));
    if (m.sum1 < (mx < 20.0f ? 15.0f : 30.0f)) weight = 0.0f;
    if (dbk_abs(mm1 - mm2) > 100.0f) weight = 0.0f;
    int mode = 2;
    if (mm1 > 20.0f || mm2 > 20.0f || m.sum1 > lim || e > 0.1f) mode = 1;
    if (e > 70.0f || res < -2.0f * m.sum1) mode = 0;
    DbkBoundary b;
    b.weight = weight;
    b.mode = mode;
    return b;
}

// Detection over the window's ten lines: l1..l8 are measured, l0 and l9 feed the edge measure only.
DBK_FN DbkBoundary dbk_detect(DbkLine l0, DbkLine l1, DbkLine l2, DbkLine l3, DbkLine l4, DbkLine l5, DbkLine l6,
                              DbkLine l7, DbkLine l8, DbkLine l9, float threshold) {
    DbkMeasure m;
    m.sum1 = m.sumL = m.sumR = m.dmax = m.edge = 0.0f;
    m.dmin = m.min1 = m.min2 = 1e30f;
    m.max1 = m.max2 = -1e30f;
    m.nL = m.nR = 0;
    dbk_measure_line(&m, l0, l1, l2, threshold);
    dbk_measure_line(&m, l1, l2, l3, threshold);
    dbk_measure_line(&m, l2, l3, l4, threshold);
    dbk_measure_line(&m, l3, l4, l5, threshold);
    dbk_measure_line(&m, l4, l5, l6, threshold);
    dbk_measure_line(&m, l5, l6, l7, threshold);
    dbk_measure_line(&m, l6, l7, l8, threshold);
    dbk_measure_line(&m, l7, l8, l9, threshold);
    return dbk_boundary(m);
}

// The mean of a block's 3 x 3 neighbourhood, row by row.
DBK_FN float dbk_mean9(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return (a + b + c + d + e + f + g + h + i) / 9.0f;
}

// The smoothing weight of a boundary of mode and map weight: none in mode 0.
// A line is changed only where it is above 0.
DBK_FN float dbk_luma_strength(int mode, float weight) { return mode == 0 ? 0.0f : weight; }

// One line p1..p6 across a boundary (between p3 and p4) smoothed with weight
// w: the new p2..p5 (p2 and p5 unchanged unless mode is 2).
typedef struct {
    float p2, p3, p4, p5;
} DbkSmoothed;

DBK_FN DbkSmoothed dbk_smooth_luma(float p1, float p2, float p3, float p4, float p5, float p6, int mode, float w) {
    const float d = 1.0f + 2.0f * w;
    DbkSmoothed s;
    s.p3 = (p3 + w * p4 + w * p2) / d;
    s.p2 = mode == 2 ? (p2 + w * s.p3 + w * p1) / d : p2;
    s.p4 = (p4 + w * p5 + w * p3) / d;
    s.p5 = mode == 2 ? (p5 + w * p6 + w * s.p4) / d : p5;
    return s;
}

// What the chroma test gathers over the eight lines of one component.
typedef struct {
    float s, r, lo, hi;
} DbkChromaMeasure;

DBK_FN DbkChromaMeasure dbk_chroma_start(void) {
    DbkChromaMeasure m;
    m.s = m.r = 0.0f;
    m.lo = 1e30f;
    m.hi = -1e30f;
    return m;
}

// Adds a line c1..c4 (the boundary between c2 and c3).
DBK_FN void dbk_chroma_line(DbkChromaMeasure* m, float c1, float c2, float c3, float c4) {
    const float d = dbk_abs(c3 - c2);
    m->s += d;
    m->r += d - dbk_abs(c2 - c1) - dbk_abs(c4 - c3);
    m->lo = dbk_min(m->lo, dbk_min(c2, c3));
    m->hi = dbk_max(m->hi, dbk_max(c2, c3));
}

DBK_FN float dbk_chroma_weight(DbkChromaMeasure m) {
    const float w = m.s > 9.0f - 0.0001f && m.r > 0.0001f ? 1.0f : 0.0f;
    const float mp = dbk_max(0.0f, m.hi - m.lo - 40.0f);
    const float sp = dbk_max(0.0f, m.s - 100.0f);
    return dbk_min(1.0f, dbk_max(0.0f, w - mp / (mp + 5.0f) - sp / (sp + 12.5f)));
}

// The new c2 of a line c1..c4 from (c1, c2, c3), and the new c3 from (c4, c3, c2).
DBK_FN float dbk_smooth_chroma(float far, float near, float other, float w) {
    return (near + w * other + w * far) / (1.0f + 2.0f * w);
}

#ifndef __OPENCL_VERSION__
}  // namespace oxa
#endif

#endif
