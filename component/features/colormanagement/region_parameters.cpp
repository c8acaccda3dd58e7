/*
 * Fills the region records that the kernels read as 24 floats each: six hue sectors for vibrance,
 * spaced 60 degrees apart, and one bright, nearly neutral region for the blue stretch. Angles are
 * written in degrees and stored in radians.
 */
#include "features/colormanagement/region_parameters.h"

namespace oxa {

namespace {

constexpr oxa_float kPi = 3.1415927f;

oxa_float Degrees(oxa_float d) { return d * kPi / 180.0f; }

}  // namespace

void DefaultVibranceRegions(RegionParameters (&regions)[RegionsNumber]) {
    for (int k = 0; k < RegionsNumber; ++k) {
        RegionParameters& r = regions[k];
        r = RegionParameters{};
        r.luma = {0.0f, 0.5f, 0.85f, 0.94f, 256.0f};
        r.hue = {Degrees(-60.0f), Degrees(-30.0f), Degrees(30.0f), Degrees(60.0f), 0.0f};
        r.sat = {0.0f, 0.1f, 0.4f, 0.7f, 128.0f};
        // Centres are not wrapped: k = 5 gives 403.45 degrees, stored as about 7.04 rad, beyond a
        // full turn.
        r.centreHue = (60.0f * static_cast<oxa_float>(k) + 103.45f) * kPi / 180.0f;
        r.satGain = 1.1f;
        r.lumaGain = 1.0f;
        r.hueRotation = 0.0f;
        r.hueCompression = 1.0f;
    }
    // The hues between the first two regions stay as they are.
    regions[0].hue.c = Degrees(10.0f);
    regions[0].hue.d = Degrees(20.0f);
    regions[1].hue.a = Degrees(-20.0f);
    regions[1].hue.b = Degrees(-10.0f);
}

RegionParameters DefaultBlueStretchRegion() {
    RegionParameters r{};
    r.luma = {0.5f, 0.94f, 1.0f, 1.0f, 256.0f};
    // a equals b and c equals d, so CmWindow never divides by their zero width and returns 1 from
    // -pi up to, but not including, pi.
    r.hue = {-kPi, -kPi, kPi, kPi, 0.0f};
    r.sat = {0.0f, 0.0f, 0.02f, 0.08f, 128.0f};
    r.centreHue = 0.0f;
    r.satGain = 1.0f;
    r.lumaGain = 1.0f;
    r.hueRotation = 0.0f;
    r.hueCompression = 1.0f;
    r.uOffset = 10.0f;
    r.vOffset = -5.0f;
    return r;
}

}  // namespace oxa
