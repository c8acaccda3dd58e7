/*
 * Computes the destination-to-source map of a rotated blit and the matching chroma offset. Both
 * functions are pure arithmetic apart from a trace for an unexpected angle, and both divide by
 * rectangle extents, which must therefore be nonzero.
 */
#include "features/blt/blt_rotate.h"

#include "oxa/trace.h"
#include "qor/runtime.h"

namespace {
const wchar_t kHelpersFile[] = L"impl/components/VideoProcessor/features/blt/blthelpers";
const wchar_t kCommonFile[] = L"impl/components/VideoProcessor/features/blt/bltcommon";
}  // namespace

// At 90 and 270 degrees the source width runs along the destination height, hence sW / dH. Example
// for 90: a 100x50 source at the origin, a 50x100 destination and pixel size 1 give m1 = 50 - 1 =
// 49, so (0, 0) reads (0, 49) and (49, 0) reads (0, 0).
BltAffineMap Rotate(oxa::oxa_uint32 angle, const BltRect& s, const BltRect& d, float pixelWidth, float pixelHeight) {
    const float sW = s.right - s.left, sH = s.bottom - s.top;
    const float dW = d.right - d.left, dH = d.bottom - d.top;
    switch (angle) {
        case 0: break;
        case 90:
            return {s.left - (sW / dH) * d.top, s.bottom + (sH / dW) * d.left - (sH / dW) * pixelWidth,
                    0, sW / dH, -sH / dW, 0};
        case 180:
            return {s.right + (sW / dW) * d.left - (sW / dW) * pixelWidth,
                    s.bottom + (sH / dH) * d.top - (sH / dH) * pixelHeight, -sW / dW, 0, 0, -sH / dH};
        case 270:
            return {s.right + (sW / dH) * d.top - (sW / dH) * pixelHeight, s.top - (sH / dW) * d.left,
                    0, -sW / dH, sH / dW, 0};
        default:
            oxa::OxaTrace(kHelpersFile, __LINE__, qor::QOR_TRACE_WARNING, L"\"BasiVQTailHelper\"",
                          L"\"Rotate() - unexpected angle value. Using default value 0.\"");
    }
    return {s.left - (sW / dW) * d.left, s.top - (sH / dH) * d.top, sW / dW, 0, 0, sH / dH};
}

void AdjustDeltaUVValues(oxa::oxa_uint32 angle, const BltRect& srcRect, const BltRect& dstRect, float muv[2]) {
    const float srcW = srcRect.GetWidth(), dstW = dstRect.GetWidth(), dstH = dstRect.GetHeight();
    // Angle 0 is preset, so an unexpected angle keeps these values. At 90 degrees, dstH 200 and
    // srcW 100 give {0, 1}.
    muv[0] = 0.5f * dstW / srcW;
    muv[1] = 0.0f;
    switch (angle) {
        case 0: return;
        case 90: muv[0] = 0.0f, muv[1] = 0.5f * dstH / srcW; return;
        case 180: muv[0] = -0.5f * dstW / srcW; return;
        case 270: muv[0] = 0.0f, muv[1] = -0.5f * dstH / srcW; return;
        default:
            oxa::OxaTrace(kCommonFile, __LINE__, qor::QOR_TRACE_WARNING, L"\"BLTCommon\"",
                          L"\"AdjustDeltaUVValues() - unexpected angle value. Using default value 0.\"");
    }
}
