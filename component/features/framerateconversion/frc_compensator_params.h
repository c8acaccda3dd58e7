// The compensator's parameters derived from the input width and FallbackStrength.
#pragma once

#include "oxa/types.h"

namespace oxa {

struct FrcThresholds {
    oxa_int32 longVectorThresh;
    oxa_int32 bigOcclusionThresh;
};

// The levels of the conversion's luma and vector pyramids.
constexpr oxa_uint32 kFrcPyramidLevels = 5;

// Integer arithmetic, truncating toward zero; both grow by half above 2280 pixels.
FrcThresholds FrcDerivedThresholds(oxa_int32 width, oxa_int32 fallbackStrength);

// What the compensator's level (0 Hi, 1 Middle, 2 Low) changes.
struct FrcLevelTraits {
    oxa_uint32 pyramidLevel;  // the luma pyramid level of the static gain
    oxa_float downscaleRatio;
    oxa_int32 staticScale;  // s: the static map is ceil(W / (4 s)) x ceil(H / s) texels
};

FrcLevelTraits FrcTraitsOfLevel(oxa_int32 level);

}  // namespace oxa
