// What the temporal denoiser's filter and units share: the strength mapping,
// the check of a unit's images and the per-byte rules of the host units.
#pragma once

#include <algorithm>
#include <cmath>

#include "oxa/image.h"

namespace oxa {

// The slope of the blend factor for a strength of 1 .. 100; progressiveOrHd
// picks the middle point (10, else 15) of the difference that passes unfiltered.
oxa_float MapTemporalDenoiseStrength(oxa_float strength, bool progressiveOrHd);

// Ok when the three images exist, have one size and pixel size and are three
// different images; otherwise traced as file's facility and 2 (12 for a null one).
OxaResult CheckDenoiseImages(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage, const wchar_t* file,
                             const wchar_t* facility);

// prev moved towards cur (see the kernels), rounded half up.
inline int TemporalDenoiseBlend(int cur, int prev, oxa_float coeff) {
    const oxa_float offset = 0.1f - 1.5f * coeff;
    const oxa_float d = static_cast<oxa_float>(cur - prev);
    const oxa_float alpha = std::min(std::max(std::fabs(d) * coeff + offset, 0.1f), 1.0f);
    return static_cast<int>(static_cast<oxa_float>(prev) + alpha * d + 0.5f);
}

inline int Min5(int a, int b, int c, int d, int e) { return std::min(std::min(std::min(a, b), std::min(c, d)), e); }
inline int Max5(int a, int b, int c, int d, int e) { return std::max(std::max(std::max(a, b), std::max(c, d)), e); }

}  // namespace oxa
