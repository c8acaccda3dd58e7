/*
 * Fills the weight tables of two four-tap scalers. A direction is 128 rows, one for each fraction
 * p / 128, whose four weights are divided by their sum, followed by the identity row. The bicubic
 * table computes one direction and copies it, as its weights do not depend on the scale. The
 * Lanczos table builds each direction from that axis's own size ratio, which LanczosCutoff turns
 * into a cutoff by interpolating in kCutoffs.
 */
#include "features/blt/scale_tables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRowsPerDirection = BltBicubicFilterPhases + 1;

// Rows k / 8 (k = 1..8), columns the levels of kLevels.
constexpr float kLevels[5] = {0.0f, -1.0f, -2.0f, -4.0f, -6.021f};
constexpr float kCutoffs[8][5] = {
    {1, 0.01f, 0.01f, 0.01f, 0.01f},
    {1, 0.631104f, 0.01f, 0.01f, 0.01f},
    {1, 0.852667f, 0.683285f, 0.01f, 0.01f},
    {1, 0.911794f, 0.823094f, 0.632013f, 0.371977f},
    {1, 0.937014f, 0.877198f, 0.760127f, 0.644078f},
    {1, 0.949518f, 0.901692f, 0.813452f, 0.73117f},
    {1, 0.95505f, 0.913236f, 0.836873f, 0.76794f},
    {1, 0.95668f, 0.916528f, 0.84358f, 0.778528f},
};

double Keys(double a, double d) {
    if (d <= 1.0) return (a + 2.0) * d * d * d - (a + 3.0) * d * d + 1.0;
    if (d < 2.0) return a * d * d * d - 5.0 * a * d * d + 8.0 * a * d - 4.0 * a;
    return 0.0;
}

// The limit keeps 0 / 0 out: phase 0 puts the second tap at distance 0.
float Sinc(float y) { return std::fabs(y) <= 5e-20f ? 1.0f : std::sin(y) / y; }

// d may be negative, as both factors are even; the first reaches zero at |d| = 2, the outer edge
// of the four taps.
float Lanczos(float d, float cutoff) {
    const float pi = 3.14159265358979f;
    return Sinc(pi * d / 2.0f) * Sinc(pi * cutoff * d);
}

// Row 128 of a direction.
void SetIdentityRow(float* direction) {
    float* row = direction + 4 * BltBicubicFilterPhases;
    row[0] = 0.0f;
    row[1] = 1.0f;
    row[2] = 0.0f;
    row[3] = 0.0f;
}

void BuildLanczosDirection(float cutoff, float* direction) {
    for (oxa::oxa_uint32 p = 0; p < BltLanczosFilterPhases; ++p) {
        const float t = static_cast<float>(p) / static_cast<float>(BltLanczosFilterPhases);
        const float w[4] = {Lanczos(1.0f + t, cutoff), Lanczos(t, cutoff), Lanczos(t - 1.0f, cutoff),
                            Lanczos(t - 2.0f, cutoff)};
        const float sum = w[0] + w[1] + w[2] + w[3];
        for (int i = 0; i < 4; ++i) direction[4 * p + i] = w[i] / sum;
    }
    SetIdentityRow(direction);
}

// Linear interpolation through (x0, y0) and (x1, y1) at x.
float Lerp(float x0, float y0, float x1, float y1, float x) { return y0 + (y1 - y0) * (x - x0) / (x1 - x0); }

}  // namespace

void BuildBicubicTable(float table[BltBicubicTableSize]) {
    const float a = -0.5f - 0.1f * 4.0f;
    for (oxa::oxa_uint32 p = 0; p < BltBicubicFilterPhases; ++p) {
        const double t = static_cast<double>(p) / BltBicubicFilterPhases;
        // At p = 64 the distances 1.5, 0.5, 0.5 and 1.5 give -0.1125, 0.6125, 0.6125 and -0.1125.
        const double w[4] = {Keys(a, 1.0 + t), Keys(a, t), Keys(a, 1.0 - t), Keys(a, 2.0 - t)};
        const double sum = w[0] + w[1] + w[2] + w[3];
        for (int i = 0; i < 4; ++i) table[4 * p + i] = static_cast<float>(w[i] / sum);
    }
    SetIdentityRow(table);
    std::copy(table, table + 4 * kRowsPerDirection, table + 4 * kRowsPerDirection);
}

float LanczosCutoff(float ratio) {
    if (ratio >= 1.0f) return 1.0f;
    // From 0.8 to 1 the level climbs linearly from -6.0206 to 0; at 0.9 it is -3.01, between
    // columns 2 and 3.
    const float level = ratio < 0.8f ? -6.0206f : (ratio - 0.8f) * 30.103f - 6.0206f;
    int c1 = 1;
    while (c1 < 4 && level < kLevels[c1]) ++c1;
    const int c0 = c1 - 1;
    // The rows k/8 either side of the ratio, kept within rows 1 to 8: below
    // 1/8 (an upscale beyond 8x, k = 0 beyond 16x) rows 1 and 2 extrapolate.
    const int k = static_cast<int>(8.0f * ratio + 0.5f);
    // At 0.9, k is 7 and rows 7 and 8 are used; the upper limit of 7 keeps r1 inside the table.
    const int r0 = std::clamp(ratio > static_cast<float>(k) / 8.0f ? k : k - 1, 1, 7), r1 = r0 + 1;
    const float x0 = static_cast<float>(r0) / 8.0f, x1 = static_cast<float>(r1) / 8.0f;
    const float atC0 = Lerp(x0, kCutoffs[r0 - 1][c0], x1, kCutoffs[r1 - 1][c0], ratio);
    const float atC1 = Lerp(x0, kCutoffs[r0 - 1][c1], x1, kCutoffs[r1 - 1][c1], ratio);
    // For 0.9 this blends 0.9139 and 0.8382 about halfway, giving about 0.876.
    return Lerp(kLevels[c0], atC0, kLevels[c1], atC1, level);
}

void BuildLanczosTable(const BltRect& srcRect, const BltRect& dstRect, float table[BltLanczosTableSize]) {
    BuildLanczosDirection(LanczosCutoff(srcRect.GetWidth() / dstRect.GetWidth()), table);
    BuildLanczosDirection(LanczosCutoff(srcRect.GetHeight() / dstRect.GetHeight()), table + 4 * kRowsPerDirection);
}
