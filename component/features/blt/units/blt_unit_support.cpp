/*
 * Turns rectangles into kernel launches for the Blt units and sets the argument runs their kernels
 * share. The launch helpers turn a rectangle or a width and height into global and local sizes,
 * rounded so that the global size is a whole number of groups, then call Execute. BltItemsCovering
 * does that rounding for the word launches and for the column count that must agree with them.
 * Arguments have to be set before a launch helper runs, and the argument setters advance the
 * caller's index so that it can go on from there. The functions keep no state between calls except
 * a kernel id.
 */
#include "features/blt/units/blt_unit_support.h"

#include <algorithm>
#include <cmath>

#include "features/blt/blt_kernels.h"

// The end is rounded up to a whole pixel before dividing: first 4, end 17.5 and perItem 4 give a
// span of 14, so 4 items, and with local 8 the result is 8. An empty or reversed range still gives
// one full group, so a caller with nothing to draw must return before launching.
oxa::qor_size BltItemsCovering(float first, float end, oxa::qor_size perItem, oxa::qor_size local) {
    const float span = std::max(0.0f, std::ceil(end) - first);
    const auto items = static_cast<oxa::qor_size>(std::ceil(span / static_cast<float>(perItem)));
    return oxa::OxaRoundUp(std::max<oxa::qor_size>(items, 1), local);
}

// The ratios are taken before an edge moves, so dst must come in with nonzero width and height.
// With src 0 to 50 and dst -10 to 90, rx is 0.5; on a plane 80 wide src becomes 5 to 45 and dst 0
// to 80.
void BltClipToPlane(BltRect& src, BltRect& dst, float width, float height) {
    const float rx = src.GetWidth() / dst.GetWidth(), ry = src.GetHeight() / dst.GetHeight();
    if (dst.left < 0) src.left -= dst.left * rx, dst.left = 0;
    if (dst.top < 0) src.top -= dst.top * ry, dst.top = 0;
    if (dst.right > width) src.right -= (dst.right - width) * rx, dst.right = width;
    if (dst.bottom > height) src.bottom -= (dst.bottom - height) * ry, dst.bottom = height;
}

// A rectangle wholly outside the plane comes back with its edges crossed, not as an empty one at
// the border, so callers test for a width or height of 0 or less.
BltRect BltIntersectPlane(const BltRect& rect, float width, float height) {
    return {std::max(rect.left, 0.0f), std::max(rect.top, 0.0f), std::min(rect.right, width),
            std::min(rect.bottom, height)};
}

oxa::OxaKernel* BltGammaKernel(const wchar_t* facility, const wchar_t* file, oxa::OxaDevice* device,
                               oxa::oxa_float gamma, oxa::oxa_uint64 withGamma, const wchar_t* withGammaCall,
                               oxa::oxa_uint64 noGamma, const wchar_t* noGammaCall) {
    // The comparison is exact: a gamma merely close to 1 still takes the form with the gamma
    // stage.
    return gamma != 1.0f ? oxa::OxaGetKernelOrTrace(device, withGamma, file, __LINE__, facility, withGammaCall)
                         : oxa::OxaGetKernelOrTrace(device, noGamma, file, __LINE__, facility, noGammaCall);
}

// Below 2097152 (2 to the 21st) floats are at most an eighth apart, so half pixels are held
// exactly. A NaN edge fails the comparisons and gives false.
bool BltTablePixelsExact(const BltRect& rect) {
    // Rows trunc(item + top) are then each row from trunc(top) on, exactly.
    const auto halves = [](float f) { return std::fabs(f) < 2097152.0f && 2.0f * f == std::floor(2.0f * f); };
    // A top of -0.5 is refused because items 0, 1 and 2 would truncate to rows 0, 0 and 1,
    // visiting row 0 twice.
    const bool rows = rect.top == std::floor(rect.top) || rect.top >= 0.0f;
    return halves(rect.left) && halves(rect.top) && halves(rect.right) && halves(rect.bottom) && rows;
}

oxa::OxaResult BltSetSourceRows(const wchar_t* kFacility, const wchar_t* kFile, oxa::OxaKernel* pKernel,
                                oxa::oxa_uint32* index, oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV) {
    oxa::oxa_uint32& i = *index;
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, pSrcY->GetHeight() ));
    // Slice pitch over pitch counts the rows allocated, which may exceed the height: 1088 rows of
    // storage for a plane of 1080.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, pSrcY->GetSlicePitch() / pSrcY->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, pSrcUV->GetHeight() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, pSrcUV->GetSlicePitch() / pSrcUV->GetPitch() ));
    return oxa::OxaResult::Ok;
}

oxa::OxaResult BltSetConversionGeometry(const wchar_t* kFacility, const wchar_t* kFile, oxa::OxaKernel* pKernel,
                                        oxa::oxa_uint32* index, oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV,
                                        oxa::OxaImage* pDstRGB, const BltAffineMap& m) {
    oxa::oxa_uint32& i = *index;
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, pDstRGB->GetWidth() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, pDstRGB->GetHeight() ));
    // i refers to *index, so the four arguments set in this call move i too, and the pitch that
    // follows lands right after them.
    const oxa::OxaResult rows = BltSetSourceRows(kFacility, kFile, pKernel, index, pSrcY, pSrcUV);
    if (rows != oxa::OxaResult::Ok) return rows;
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, pDstRGB->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( i++, m.m0 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( i++, m.m1 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( i++, m.rs00 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( i++, m.rs01 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( i++, m.rs10 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( i++, m.rs11 ));
    return oxa::OxaResult::Ok;
}

oxa::OxaResult BltExecuteOverWords(const wchar_t* kFacility, const wchar_t* kFile, oxa::OxaKernel* pKernel,
                                   const BltRect& rect, oxa::qor_size perItem) {
    // GetCompileWorkgroupSize may replace these sizes; whatever local then holds serves both the
    // rounding and the launch.
    oxa::qor_size local[3] = {8, 8, 1};
    OXA_RETURN_IF_FAILED(pKernel->GetCompileWorkgroupSize( local ));
    // Clearing the low two bits goes down to a multiple of 4, so a left edge of 6.5 starts at
    // pixel 4.
    const float firstWordPixel = static_cast<float>(static_cast<int>(rect.left) & ~3);
    const oxa::qor_size global[3] = {BltItemsCovering(firstWordPixel, rect.right, perItem, local[0]),
                                     BltItemsCovering(std::trunc(rect.top), rect.bottom, 1, local[1]), 1};
    const oxa::oxa_uint32 ParamDim = 3;
    OXA_RETURN_IF_FAILED(pKernel->Execute( ParamDim, 0, global, local ));
    return oxa::OxaResult::Ok;
}

int BltViewTexels(oxa::OxaImage* image, int texelBytes) {
    return (image->GetWidth() * image->GetPixelSize() + texelBytes - 1) / texelBytes;
}

// Starts at the same rounded pixel as BltExecuteOverWords but with groups of 1, so padding items
// are not counted. Left 6, right 21 and perItem 4 give 5 items, hence 20 columns counted from
// pixel 4. Change both roundings together.
int BltWordColumns(const BltRect& rect, int perItem) {
    const float firstWordPixel = static_cast<float>(static_cast<int>(rect.left) & ~3);
    return perItem * static_cast<int>(BltItemsCovering(firstWordPixel, rect.right, perItem, 1));
}

oxa::OxaResult BltExecuteOverPixels(const wchar_t* kFacility, const wchar_t* kFile, oxa::OxaKernel* pKernel, int width,
                                    int height) {
    const auto columns = static_cast<oxa::qor_size>(width);
    // Few groups: with 128 columns PoCL's start and end of each group took much of a plane copy's
    // time and a tenth of the scalers'. Groups of whole vectors of 8 items.
    constexpr oxa::qor_size kMostColumns = 1024;
    // A width of 0 would make groups 0 and the next line divide by it.
    const oxa::qor_size groups = (columns + kMostColumns - 1) / kMostColumns;
    // Width 2500 needs 3 groups: 834 columns each, rounded up to 840, for 2520 items. Since 1024
    // is itself a multiple of 8, the rounding cannot push a group past it.
    const oxa::qor_size group = groups == 1 ? columns : oxa::OxaRoundUp((columns + groups - 1) / groups, 8);
    const oxa::qor_size local[3] = {group, 1, 1};
    const oxa::qor_size global[3] = {oxa::OxaRoundUp(columns, local[0]),
                                     static_cast<oxa::qor_size>(height), 1};
    const oxa::oxa_uint32 ParamDim = 3;
    OXA_RETURN_IF_FAILED(pKernel->Execute( ParamDim, 0, global, local ));
    return oxa::OxaResult::Ok;
}

oxa::OxaResult BltExecuteOverSpans(const wchar_t* kFacility, const wchar_t* kFile, oxa::OxaKernel* pKernel, int width,
                                   int height, int span) {
    // Rounds up so that a short last span gets its item: width 1918 with span 8 gives 240 items,
    // the last covering 6 pixels.
    const oxa::qor_size local[3] = {static_cast<oxa::qor_size>((width + span - 1) / span), 1, 1};
    const oxa::qor_size global[3] = {local[0], static_cast<oxa::qor_size>(height), 1};
    const oxa::oxa_uint32 ParamDim = 3;
    OXA_RETURN_IF_FAILED(pKernel->Execute( ParamDim, 0, global, local ));
    return oxa::OxaResult::Ok;
}

oxa::OxaResult BltExpandWeights(const wchar_t* kFacility, const wchar_t* kFile, oxa::OxaDevice* device,
                                oxa::OxaBuffer* positions, int width, oxa::OxaImage* pCoefficients,
                                oxa::OxaBuffer* weights) {
    static const oxa::oxa_uint64 WeightsId = OXA_KERNEL_ID(BltScaleWeights);
    oxa::OxaKernel* pKernel =
        oxa::OxaGetKernelOrTrace(device, WeightsId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( WeightsId )");
    if (!pKernel) return oxa::OxaResult::Fail;
    oxa::oxa_uint32 index = 0;
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, positions, oxa::OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, width ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pCoefficients, oxa::OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, weights, oxa::OxaInOut::Out ));
    // One row of width items. Nothing here records that weights is filled; the caller does so
    // through WeightsFilled.
    return BltExecuteOverPixels(kFacility, kFile, pKernel, width, 1);
}

// Works in 64 bits so that a large phases cannot wrap. For 32 phases it needs 2 * 33 * 16 = 1056
// bytes, and these must fit in one row of the image, as its height is not counted. A null image
// gives false.
bool BltCoefficientsHold(oxa::OxaImage* pCoefficients, oxa::oxa_uint32 phases) {
    const auto rowBytes = static_cast<oxa::oxa_uint64>(4 * sizeof(float));
    return pCoefficients &&
           2 * (static_cast<oxa::oxa_uint64>(phases) + 1) * rowBytes <=
               static_cast<oxa::oxa_uint64>(pCoefficients->GetWidth()) * pCoefficients->GetPixelSize();
}
