// The vibrance and blue-stretch records (24 f32, the layout the kernels read).
#pragma once

#include "oxa/types.h"

namespace oxa {

// A trapezoid {a, b, c, d, scale}: x (divided by scale when scale is not 0)
// rises over a..b, is 1 over b..c and falls over c..d.
struct RegionWindow {
    oxa_float a, b, c, d, scale;
};

struct RegionParameters {
    RegionWindow luma;
    RegionWindow hue;  // applied to the hue difference from the centre, radians
    RegionWindow sat;  // applied to the chroma radius
    oxa_float centreHue;
    oxa_float satGain;
    oxa_float lumaGain;
    oxa_float hueRotation;
    oxa_float hueCompression;
    oxa_float uOffset;
    oxa_float vOffset;
    oxa_float unused[2];
};
static_assert(sizeof(RegionParameters) == 96, "the kernels read 24 f32 a record");

constexpr int RegionsNumber = 6;

// The six vibrance regions with their initial saturation gain.
void DefaultVibranceRegions(RegionParameters (&regions)[RegionsNumber]);
RegionParameters DefaultBlueStretchRegion();

}  // namespace oxa
