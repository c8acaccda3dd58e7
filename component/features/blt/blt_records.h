// The records of a blit: rectangles in luma pixels and the colour settings.
#pragma once

#include "oxa/types.h"

// Right and bottom are exclusive; fractions are allowed.
struct BltRect {
    oxa::oxa_float left;
    oxa::oxa_float top;
    oxa::oxa_float right;
    oxa::oxa_float bottom;

    oxa::oxa_float GetLeft() const { return left; }
    oxa::oxa_float GetTop() const { return top; }
    oxa::oxa_float GetRight() const { return right; }
    oxa::oxa_float GetBottom() const { return bottom; }
    oxa::oxa_float GetWidth() const { return right - left; }
    oxa::oxa_float GetHeight() const { return bottom - top; }
};

// range: a DynamicRange value 0..5. The neutral record is {0, 1, 0, 1, 1, 0}.
struct BltColorAdjust {
    oxa::oxa_float brightness;
    oxa::oxa_float contrast;
    oxa::oxa_float hue;  // degrees
    oxa::oxa_float saturation;
    oxa::oxa_float gamma;
    oxa::oxa_int32 range;
};

// ScaleType values; Auto is resolved to Bilinear before a blit runs.
enum BltScaleType : oxa::oxa_int32 {
    BltScaleAuto = -1,
    BltScaleBilinear = 0,
    BltScaleBicubic = 1,
    BltScaleLanczos = 2,
};
