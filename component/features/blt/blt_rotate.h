// The map from destination to source coordinates of a rotated blit, and the
// chroma offset of the NV12-to-BGRA bilinear path.
#pragma once

#include "features/blt/blt_records.h"

// src.x = m0 + rs00 x + rs01 y, src.y = m1 + rs10 x + rs11 y.
struct BltAffineMap {
    float m0, m1;
    float rs00, rs01, rs10, rs11;
};

// s and d in the caller's coordinates; pixelWidth and pixelHeight: one
// destination pixel in those coordinates. A reversed axis maps destination
// pixel centres to mirrored ones, so that 180 degrees at 1:1 is the exact
// mirror. Angles other than 0, 90, 180 and 270 are traced and taken as 0.
BltAffineMap Rotate(oxa::oxa_uint32 angle, const BltRect& s, const BltRect& d, float pixelWidth, float pixelHeight);

// The chroma offset in destination pixels for pixel rectangles.
void AdjustDeltaUVValues(oxa::oxa_uint32 angle, const BltRect& srcRect, const BltRect& dstRect, float muv[2]);
