/*
 * Turns an input width, a fallback strength and a level number into the thresholds and scale
 * factors the compensator works with.
 */
#include "features/framerateconversion/frc_compensator_params.h"

#include <algorithm>

namespace oxa {

FrcThresholds FrcDerivedThresholds(oxa_int32 width, oxa_int32 fallbackStrength) {
    const oxa_int32 w = std::clamp(width, 1280, 1920);
    FrcThresholds t{200 + (w - 1280) * 56 / 640, 24 + (50 - fallbackStrength) / 10 + (w - 1280) * 8 / 640};
    // At width 3840 and strength 50 the clamp gives 256 and 32, which this step raises to 384 and
    // 48.
    if (width - 1280 > 1000) {
        t.longVectorThresh = t.longVectorThresh * 15 / 10;
        t.bigOcclusionThresh = t.bigOcclusionThresh * 15 / 10;
    }
    return t;
}

FrcLevelTraits FrcTraitsOfLevel(oxa_int32 level) {
    switch (level) {
        case 0:
            return {1, 2.0f, 2};
        case 1:
            return {2, 4.0f, 2};
        default:
            return {2, 4.0f, 4};
    }
}

}  // namespace oxa
