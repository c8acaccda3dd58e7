/*
 * Turns a strength fraction and a frame size into filter settings, then turns those settings into
 * the removal LUT. Three prepared rows, scaled by the frame's shorter side, stand for fractions
 * near 0, at 0.5 and at 1, and values between them are blended linearly. The LUT is filled from
 * the finished settings, so derivation has to come first.
 */
#include "features/mosquitonoise/mosquito_noise_settings.h"

#include <algorithm>
#include <cmath>

namespace oxa {

namespace {

// The blended fields of one prepared row: integers, then the eight weights.
struct MnrRow {
    oxa_int32 integers[6];  // highDetail, midDetail, absFlat, lutSigma, gainPercent, filterOrder
    oxa_float weights[8];   // firstPassWeights[0..5], secondPassWeights[0..1]
};

MnrRow RowA(oxa_float k) {
    return {{20, 45, 4, 3, 0, 0},
            {0.8f, 0.0f, 1.0f, 3.0f + 0.35f * k, 0.6f + 0.3f * k, std::min(0.6f + 0.3f * k, 0.3f + 0.25f * k), 0.0f,
             0.0f}};
}

// Differs from RowA in integers alone, so the weights stay constant for fractions below 0.5.
MnrRow RowB(oxa_float k) {
    MnrRow row = RowA(k);
    row.integers[0] = 30;
    row.integers[2] = 7;
    row.integers[3] = 5;
    row.integers[4] = 30;
    return row;
}

MnrRow RowC(oxa_float k) {
    return {{55, 30, 11 - static_cast<oxa_int32>(3.0f * k), 10, 66, 1},
            {1.0f, 0.0f, 0.4f, 0.25f + 0.35f * k, 0.4f + 0.4f * k, std::min(0.4f + 0.4f * k, 0.25f + 0.75f * k),
             0.4f + 0.4f * k, std::min(0.4f + 0.4f * k, k)}};
}

MnrRow Blend(const MnrRow& lo, const MnrRow& hi, oxa_float t) {
    MnrRow out = lo;
    // Adding 0.5 before truncation rounds to nearest, which holds because no row has negative
    // integers. At fraction 0.68, t is 0.36 and lutSigma is 5 + 5 * 0.36 = 6.8, stored as 7.
    // filterOrder reaches 1 from t = 0.5, so the second pass starts at fraction 0.75.
    for (int i = 0; i < 6; ++i)
        out.integers[i] =
            static_cast<oxa_int32>(static_cast<oxa_float>(lo.integers[i]) +
                                   static_cast<oxa_float>(hi.integers[i] - lo.integers[i]) * t + 0.5f);
    for (int i = 0; i < 8; ++i) out.weights[i] = lo.weights[i] + (hi.weights[i] - lo.weights[i]) * t;
    return out;
}

void Store(const MnrRow& row, MnrSettings* out) {
    out->highDetailThres = row.integers[0];
    out->midDetailThres = row.integers[1];
    out->absFlatThres = row.integers[2];
    out->lutSigma = row.integers[3];
    out->gainPercent = row.integers[4];
    out->filterOrder = row.integers[5];
    std::copy(row.weights, row.weights + 6, out->firstPassWeights);
    std::copy(row.weights + 6, row.weights + 8, out->secondPassWeights);
}

}  // namespace

void MnrDeriveSettings(oxa_float s, oxa_int32 width, oxa_int32 height, MnrSettings* out) {
    // k runs from 0.8 to 1.8; 1920 x 1080 gives 1.8.
    const oxa_float k = static_cast<oxa_float>(std::clamp(std::min(width, height), 480, 1080)) / 600.0f;
    if (s > 0.0f && s < 0.5f) {
        Store(Blend(RowA(k), RowB(k), 2.0f * s), out);
    } else if (s >= 0.5f && s <= 1.0f) {
        Store(Blend(RowB(k), RowC(k), 2.0f * (s - 0.5f)), out);
    } else {
        out->lutSigma = 0;
        out->filterOrder = 0;
    }
    out->sectorEdgenessThres = 1;
    out->sectorFirstFlatnessThres = 7;
    out->sectorSecondFlatnessThres = 35;
    out->sectorThirdFlatnessThres = 78;
    out->classifyThresholds = {35.0f, 7.0f, 8, 8, 1.0f, 0.3f, 8.0f, 4.0f};
}

void MnrFillLut(const MnrSettings& settings, oxa_float lut[MNR_REMOVAL_LUT_SIZE]) {
    std::fill(lut, lut + MNR_REMOVAL_LUT_SIZE, 0.0f);
    const oxa_float sigma = static_cast<oxa_float>(settings.lutSigma) / 100.0f;
    if (sigma > 0.01f) {
        // Subtracting the value at difference 31 and rescaling makes lut[0] 1 and lut[31] 0, so
        // the capped index meets no step.
        const oxa_float e = std::exp(-(31.0f / 255.0f) / sigma);
        for (int d = 0; d < 32; ++d)
            lut[d] = (std::exp(-(static_cast<oxa_float>(d) / 255.0f) / sigma) - e) / (1.0f - e);
    }
    // Each pass's block: {centre, distance 1, distance 2} for classes 0 .. 3.
    const oxa_float* first = settings.firstPassWeights;
    const oxa_float firstPass[12] = {1, 0, 0, 1, first[0], first[1], 1, first[2], first[3], 1, first[4], first[5]};
    // Classes 0 to 2 keep just the centre here; class 3 alone mixes in neighbours.
    const oxa_float secondPass[12] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, settings.secondPassWeights[0],
                                      settings.secondPassWeights[1]};
    std::copy(firstPass, firstPass + 12, lut + MNR_LUT_FIRST_PASS_OFFSET);
    std::copy(secondPass, secondPass + 12, lut + MNR_LUT_SECOND_PASS_OFFSET);
}

}  // namespace oxa
