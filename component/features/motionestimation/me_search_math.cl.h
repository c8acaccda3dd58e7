// The block search's arithmetic after the SADs, shared by the kernel
// (compiled in front of me_search.cl) and the CPU search: OpenCL C and C++
// alike, in the same order of operations, so both give the same bits.
#ifndef PIXMILL_ME_SEARCH_MATH_CL_H
#define PIXMILL_ME_SEARCH_MATH_CL_H

#ifdef __OPENCL_VERSION__
#define ME_FN static inline __attribute__((always_inline))
#define ME_FLOAT_MAX FLT_MAX
ME_FN float me_floor(float x) { return floor(x); }
#else
#include <cfloat>
#include <cmath>
namespace oxa {
#define ME_FN inline
#define ME_FLOAT_MAX FLT_MAX
ME_FN float me_floor(float x) { return std::floor(x); }
#endif

ME_FN int me_min(int a, int b) { return a < b ? a : b; }
ME_FN int me_max(int a, int b) { return a > b ? a : b; }
ME_FN int me_abs(int a) { return a < 0 ? -a : a; }

// A global coefficient as the search uses it: truncated toward zero to 16 bits
// (values outside them saturate, NaN gives 0).
ME_FN int me_truncate_coefficient(float f) {
    if (!(f == f)) return 0;
    return (int)(f < -32768.0f ? -32768.0f : (f > 32767.0f ? 32767.0f : f));
}

// A candidate: (cost << 16) | ((dy & 255) << 8) | (dx & 255). Compared as
// unsigned numbers, equal costs are decided by the (dy, dx) bytes.
ME_FN unsigned int me_word(unsigned int cost, int dx, int dy) {
    return (cost << 16) | ((unsigned int)(dy & 255) << 8) | (unsigned int)(dx & 255);
}
ME_FN unsigned int me_cost(unsigned int word) { return word >> 16; }
ME_FN int me_signed_byte(unsigned int b) { return (int)((b & 255u) ^ 128u) - 128; }
ME_FN int me_dx(unsigned int word) { return me_signed_byte(word); }
ME_FN int me_dy(unsigned int word) { return me_signed_byte(word >> 8); }
// The same position with another cost.
ME_FN unsigned int me_with_cost(unsigned int word, unsigned int cost) { return (cost << 16) | (word & 0xFFFFu); }

// The history field's offset along one axis for a prediction component
// (pixels of the level): q = v / 16 toward zero, negated backward; trunc(q + 0.5).
ME_FN int me_history_offset(int v, int direction) {
    const int q = direction == 1 ? -(v / 16) : v / 16;
    return (int)((float)q + 0.5f);
}

// min(x^2 + y^2, bound) for bound <= 24 without overflow: a component of 5
// or more already reaches it.
ME_FN int me_square_bounded(int x, int y, int bound) {
    const int ax = me_min(me_abs(x), 5), ay = me_min(me_abs(y), 5);
    return me_min(ax * ax + ay * ay, bound);
}

ME_FN int me_confidence_g(int v) { return me_min(me_max(v / 64, v - 512), v / 16 + 8192); }

// 0..255: how much better the best candidate is than the best one at least r away.
ME_FN int me_confidence(unsigned int bestSad, unsigned int nextSad, unsigned int worstSad) {
    const int gb = me_confidence_g((int)bestSad);
    const int spread = me_max(256, me_confidence_g((int)worstSad) - gb);
    return (int)(255.0f * (float)(me_confidence_g((int)nextSad) - gb) / (float)spread);
}

// The penalty weight: the worse and the more confident, the less; less after a cut.
ME_FN int me_penalty_weight(int conf, unsigned int bestSad, float sceneValue) {
    float w0 = (float)me_max(0, 256 - conf) * (float)bestSad / 256.0f;
    w0 = w0 < 65535.0f ? w0 : 65535.0f;
    float scale = 1.0f - 20.0f * sceneValue;
    scale = scale < 0.2f ? 0.2f : (scale > 1.0f ? 1.0f : scale);
    return (int)(w0 * scale);
}

ME_FN int me_penalty_limit(int predX, int predY) { return 24 - me_square_bounded(predX, predY, 16); }

// The cost of a candidate e away from the temporal predictor.
ME_FN unsigned int me_penalised_cost(unsigned int sad, int ex, int ey, int limit, int weight) {
    const unsigned int pen = (unsigned int)me_square_bounded(ex, ey, limit);
    unsigned int p = (pen * (unsigned int)weight) >> 1;
    p = p < 8192u ? p : 8192u;
    const unsigned int cost = sad + p;
    return cost < 65535u ? cost : 65535u;
}

// The zero test: the zero vector wins when its SAD, plus a margin that grows
// as the confidence falls, is below the best penalised cost.
ME_FN int me_zero_wins(unsigned int zeroSad, int conf, unsigned int bestCost) {
    return zeroSad + 32u * (unsigned int)(256 - conf) < bestCost;
}

// One output component: 2 (c + f) rounded half up.
ME_FN int me_refined_component(int centre, float f) { return (int)me_floor(2.0f * ((float)centre + f) + 0.5f); }

// The natural cubic spline through s[0..4] at unit spacing, at the seven
// quarter positions t = -0.75 .. 0.75 around s[2].
ME_FN void me_spline7(const float s[5], float out[7]) {
    const float m1 = (15.0f * s[0] - 34.0f * s[1] + 24.0f * s[2] - 6.0f * s[3] + s[4]) * 0.10714286f;
    const float m2 = (s[0] - 6.0f * s[1] + 10.0f * s[2] - 6.0f * s[3] + s[4]) * -0.42857143f;
    const float m3 = (s[0] - 6.0f * s[1] + 24.0f * s[2] - 34.0f * s[3] + 15.0f * s[4]) * 0.10714286f;
    const float b = (s[2] - s[1]) + (2.0f * m2 + m1) / 6.0f;
    const float bn = (s[3] - s[2]) + (2.0f * m3 + m2) / 6.0f;
    for (int k = 0; k < 7; ++k) {
        const float t = (float)(k - 3) * 0.25f;
        if (t <= 0.0f) {
            out[k] = s[2] + b * t + m2 * t * t / 2.0f + (m2 - m1) * t * t * t / 6.0f;
        } else {
            const float u = t - 1.0f;
            out[k] = s[3] + bn * u + m3 * u * u / 2.0f + (m3 - m2) * u * u * u / 6.0f;
        }
    }
}

typedef struct {
    float x;
    float y;
} MeSubPel;

// The quarter-pel offset (-0.75 .. 0.75 each) of the smallest value of the
// spline surface through the 5 x 5 penalised words around the best one
// (row by row, words[5 * (dy + 2) + dx + 2]); ties keep the smaller x, then y.
ME_FN MeSubPel me_spline_refine(const unsigned int words[25]) {
    float rows[5][7];
    for (int j = 0; j < 5; ++j) {
        float s[5];
        for (int i = 0; i < 5; ++i) s[i] = (float)words[5 * j + i];
        me_spline7(s, rows[j]);
    }
    float best = ME_FLOAT_MAX;
    MeSubPel at = {0.0f, 0.0f};
    for (int x = 0; x < 7; ++x) {
        float column[5], values[7];
        for (int j = 0; j < 5; ++j) column[j] = rows[j][x];
        me_spline7(column, values);
        for (int y = 0; y < 7; ++y)
            if (values[y] < best) {
                best = values[y];
                at.x = (float)(x - 3) * 0.25f;
                at.y = (float)(y - 3) * 0.25f;
            }
    }
    return at;
}

#ifndef __OPENCL_VERSION__
}  // namespace oxa
#endif

#endif
