/*
 * Turns the user's strength into the blend slope and checks the three images of a denoise step
 * before a unit touches them.
 */
#include "features/temporaldenoise/temporal_denoise_support.h"

#include "oxa/trace.h"

namespace oxa {

oxa_float MapTemporalDenoiseStrength(oxa_float strength, bool progressiveOrHd) {
    const oxa_float t = (strength - 1.0f) / 99.0f;
    const oxa_float b = progressiveOrHd ? 10.0f : 15.0f;
    // Two straight lines meet at t = 0.64, where v equals b. Strength 1 gives v = 2 and strength
    // 100 gives v = 32, whichever b is used.
    const oxa_float v = t > 0.64f ? (t - 0.64f) / 0.36f * (32.0f - b) + b : (b - 2.0f) * (t / 0.64f) + 2.0f;
    // Chosen so that TemporalDenoiseBlend's factor is 0.1 at a difference of 1.5 and reaches 1 at
    // v: strength 1 gives 0.9 / 0.5 = 1.8, strength 100 gives 0.9 / 30.5, about 0.03.
    return 0.9f / (v - 1.5f);
}

OxaResult CheckDenoiseImages(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage, const wchar_t* file,
                             const wchar_t* facility) {
    if (!pSrcImage || !pPrevDstImage || !pDstImage) {
        OxaTraceCondition(file, __LINE__, facility, L"pSrcImage != 0 && pPrevDstImage != 0 && pDstImage != 0");
        return OxaResult::InvalidPointer;
    }
    for (OxaImage* other : {pPrevDstImage, pDstImage}) {
        if (other->GetWidth() != pSrcImage->GetWidth() || other->GetHeight() != pSrcImage->GetHeight() ||
            other->GetPixelSize() != pSrcImage->GetPixelSize()) {
            OxaTraceCondition(file, __LINE__, facility, L"other->GetWidth() == pSrcImage->GetWidth() && other->GetHeight() == pSrcImage->GetHeight() && "
                              L"other->GetPixelSize() == pSrcImage->GetPixelSize()");
            return OxaResult::InvalidArgument;
        }
    }
    // Compares object identity.
    if (pSrcImage == pDstImage || pPrevDstImage == pDstImage || pSrcImage == pPrevDstImage) {
        OxaTraceCondition(file, __LINE__, facility, L"pSrcImage != pDstImage && pPrevDstImage != pDstImage && pSrcImage != pPrevDstImage");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
