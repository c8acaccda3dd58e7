// The thresholds and weights of the mosquito-noise filter for a strength and
// a frame size, and the removal LUT made from them.
#pragma once

#include "features/mosquitonoise/mosquito_noise_units.h"

namespace oxa {

inline constexpr oxa_int32 MNR_REMOVAL_LUT_SIZE = 64;
inline constexpr oxa_int32 MNR_LUT_FIRST_PASS_OFFSET = 32;
inline constexpr oxa_int32 MNR_LUT_SECOND_PASS_OFFSET = 48;

// The removal pass variants of removeFilterType.
inline constexpr oxa_int32 MnrBilateralTwice = 0;
inline constexpr oxa_int32 MnrBilateralThenSeparate = 1;
inline constexpr oxa_int32 MnrSeparateTwice = 2;

struct MnrSettings {
    oxa_int32 highDetailThres;
    oxa_int32 midDetailThres;
    oxa_int32 absFlatThres;
    oxa_int32 sectorEdgenessThres;
    oxa_int32 sectorFirstFlatnessThres;
    oxa_int32 sectorSecondFlatnessThres;
    oxa_int32 sectorThirdFlatnessThres;
    oxa_int32 lutSigma;     // hundredths
    oxa_int32 gainPercent;  // gain = 1 + gainPercent / 100
    oxa_int32 filterOrder;  // above 0: two passes
    oxa_float firstPassWeights[6];
    oxa_float secondPassWeights[2];
    oxa_int32 removeFilterType;  // set by no derivation; bilateral twice
    MnrClassifyThresholds classifyThresholds;
};
static_assert(sizeof(MnrSettings) == 108, "the settings record is 108 bytes");

// The settings for strengthFraction (strength / 100) at width x height. A
// fraction in (0, 1] blends the prepared rows; any other (strengths 0 and -1)
// sets only lutSigma and filterOrder to 0 and keeps the other blended fields.
void MnrDeriveSettings(oxa_float strengthFraction, oxa_int32 width, oxa_int32 height, MnrSettings* out);

// The 64 floats of the removal LUT for the settings.
void MnrFillLut(const MnrSettings& settings, oxa_float lut[MNR_REMOVAL_LUT_SIZE]);

}  // namespace oxa
