/*
 * Checks that input is progressive NV12, then draws each frame in two steps: one main blit with
 * rectangles and colour settings read from properties, followed by the blits stored in the frame
 * context. Both steps go through ExecuteBlt, which resolves the automatic range and scale type and
 * branches on the destination format. BGRA output is scaled and colour converted by a single unit,
 * while NV12 output is scaled plane by plane and then colour adjusted in place if the settings are
 * not neutral. Matrices and coefficient tables come from caches held by the filter, and a failing
 * step ends the frame with its result.
 */
#include "features/blt/blt_filter.h"

#include <cmath>

#include "features/blt/blt_param_storage.h"
#include "features/blt/units/blt_unit_support.h"
#include "features/blt/units/blt_units.h"

using namespace oxa;

namespace {

const wchar_t kFacility[] = L"BltFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/blt/bltfilter";

// Area above which the automatic ranges choose BT.709 (768 x 576).
constexpr oxa_uint32 kStandardDefinitionArea = 442368;

// Nothing to draw (also for NaN sizes), so nothing to divide by.
bool IsEmpty(const BltRect& r) { return !(r.GetWidth() > 0) || !(r.GetHeight() > 0); }

// Turns the automatic ranges 0 and 1 into concrete ones by destination size, and passes other
// values through. A 1920x1080 rectangle has area 2073600, so 0 becomes 4 and 1 becomes 5. At
// exactly 768x576 the area equals the limit and is not above it, so 0 becomes 2 and 1 becomes 3.
oxa_int32 CorrectedRange(oxa_int32 range, const BltRect& dstRect) {
    // Each side loses its fraction before the multiplication, so 768.9 x 576.9 still counts as
    // 442368 and stays on the BT.601 side.
    const oxa_uint32 area = static_cast<oxa_uint32>(std::trunc(dstRect.GetWidth())) *
                            static_cast<oxa_uint32>(std::trunc(dstRect.GetHeight()));
    const bool high = area > kStandardDefinitionArea;
    if (range == 0) return high ? 4 : 2;
    if (range == 1) return high ? 5 : 3;
    return range;
}

// Expects the settings before CorrectedRange. Range 0 counts as neutral at any size, but once
// resolved for a large destination it would be 4 and fail this test, costing an extra colour pass.
bool IsNeutral(const BltColorAdjust& c) {
    return c.brightness == 0 && c.contrast == 1 && c.hue == 0 && c.saturation == 1 && c.gamma == 1 &&
           (c.range == 0 || c.range == 2);
}

}  // namespace

BltFilter::BltFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

// Inside a destructor the virtual call resolves to BltFilter's own Reset, so the raw table image
// pointers are released here even if a derived class overrides it.
BltFilter::~BltFilter() { Reset(); }

OxaResult BltFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"pInMeta");
        return OxaResult::InvalidPointer;
    }
    if (pInMeta->format != OxaFrameFormat::NV12) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"OxaFrameFormat::NV12 == pInMeta->format");
        return OxaResult::InvalidArgument;
    }
    if (pInMeta->type != OxaFrameType::Progressive) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta->type == OxaFrameType::Progressive");
        return OxaResult::InvalidArgument;
    }
    // Reached only after both checks pass, so a rejected pInMeta keeps the planes it came with.
    pInMeta->planes = OxaEnumeratePlanes(OxaFrameFormat::NV12, OxaFrameType::Progressive);
    return OxaResult::Ok;
}

// The output may be BGRA or NV12, the same two formats ExecuteBlt can write. The input format is
// not tested again here, only its frame type.
OxaResult BltFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceNull(kFile, __LINE__, kFacility, pInMeta ? L"pOutMeta" : L"pInMeta");
        return OxaResult::InvalidPointer;
    }
    if (pOutMeta->format != OxaFrameFormat::BGRA && pOutMeta->format != OxaFrameFormat::NV12) {
        OxaTraceCondition(kFile, __LINE__, kFacility,
                          L"OxaFrameFormat::BGRA == pOutMeta->format || OxaFrameFormat::NV12 == pOutMeta->format");
        return OxaResult::InvalidArgument;
    }
    if (pInMeta->type != OxaFrameType::Progressive) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta->type == OxaFrameType::Progressive");
        return OxaResult::InvalidArgument;
    }
    // The plane set follows the output's own format and type, not the input's, because BGRA has
    // one plane where NV12 has two.
    pOutMeta->planes = OxaEnumeratePlanes(pOutMeta->format, pOutMeta->type);
    // A scaled copy never writes over its own source.
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

// Stops at the first property that fails, leaving the fields read so far changed. The scale type
// is read last, so *scale is written only when everything else succeeded.
OxaResult BltFilter::ReadColorAdjust(BltColorAdjust* colorAdjust, oxa_int32* scale) {
    oxa_int32 ival = 0;
    OXA_RETURN_IF_FAILED(GetProperty( PropertyBrightness, &colorAdjust->brightness ));
    OXA_RETURN_IF_FAILED(GetProperty( PropertyContrast, &colorAdjust->contrast ));
    OXA_RETURN_IF_FAILED(GetProperty( PropertyHue, &colorAdjust->hue ));
    OXA_RETURN_IF_FAILED(GetProperty( PropertySaturation, &colorAdjust->saturation ));
    OXA_RETURN_IF_FAILED(GetProperty( PropertyGamma, &colorAdjust->gamma ));
    OXA_RETURN_IF_FAILED(GetProperty( PropertyDynamicRange, &ival ));
    colorAdjust->range = ival;
    OXA_RETURN_IF_FAILED(GetProperty( PropertyScaling, &ival ));
    *scale = ival;
    return OxaResult::Ok;
}

// Fills the rectangle edge by edge; keys, texts and edges share one index order of left, top,
// right, bottom. The texts serve only as the trace message of a failed read.
OxaResult BltFilter::ReadRect(const wchar_t* const keys[4], const wchar_t* const texts[4], OxaFrame* frame,
                              BltRect* rect) {
    float* edges[4] = {&rect->left, &rect->top, &rect->right, &rect->bottom};
    for (int i = 0; i < 4; ++i) {
        oxa_int32 ival = 0;
        OXA_CHECKED(texts[i], GetProperty(keys[i], &ival));
        *edges[i] = static_cast<float>(ival);
    }
    // Zero for right or bottom stands for the frame's own size. With all four properties at 0, a
    // 1920x1080 frame gives the edges 0, 0, 1920, 1080. Left and top need no such step, since 0 is
    // already their real position.
    if (rect->right == 0) rect->right = static_cast<float>(frame->GetWidth());
    if (rect->bottom == 0) rect->bottom = static_cast<float>(frame->GetHeight());
    return OxaResult::Ok;
}

OxaResult BltFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSource, OxaFrame* pDestination) {
    if (!pSource || !pDestination) {
        OxaTraceNull(kFile, __LINE__, kFacility, pSource ? L"pDestination" : L"pSource");
        return OxaResult::InvalidPointer;
    }
    // These are the values IsNeutral accepts; ReadColorAdjust replaces all of them or Process
    // returns.
    BltColorAdjust colorAdjust = {0, 1, 0, 1, 1, 0};
    oxa_int32 scale = BltScaleAuto;
    const OxaResult read = ReadColorAdjust(&colorAdjust, &scale);
    if (read != OxaResult::Ok) return read;

    static const wchar_t* const dstKeys[4] = {PropertyOutputLeft, PropertyOutputTop, PropertyOutputRight,
                                              PropertyOutputBottom};
    static const wchar_t* const dstTexts[4] = {
        L"GetProperty( PropertyOutputLeft, &ival )", L"GetProperty( PropertyOutputTop, &ival )",
        L"GetProperty( PropertyOutputRight, &ival )", L"GetProperty( PropertyOutputBottom, &ival )"};
    static const wchar_t* const srcKeys[4] = {PropertyInputLeft, PropertyInputTop, PropertyInputRight,
                                              PropertyInputBottom};
    static const wchar_t* const srcTexts[4] = {
        L"GetProperty( PropertyInputLeft, &ival )", L"GetProperty( PropertyInputTop, &ival )",
        L"GetProperty( PropertyInputRight, &ival )", L"GetProperty( PropertyInputBottom, &ival )"};
    BltRect dstRect = {}, srcRect = {};
    // The zero edges must be resolved against the frame each rectangle belongs to: the destination
    // here, the source in the next call. Swapping the frames would size the blit wrongly whenever
    // the two differ.
    OxaResult result = ReadRect(dstKeys, dstTexts, pDestination, &dstRect);
    if (result != OxaResult::Ok) return result;
    result = ReadRect(srcKeys, srcTexts, pSource, &srcRect);
    if (result != OxaResult::Ok) return result;

    // The main blit goes out unrotated, while a stored blit brings its own angle.
    const oxa_uint32 angle = 0;
    OXA_CHECKED(L"ExecuteBlt(pSource, pDestination, srcRect, dstRect, angle, scale, colorAdjust)",
                ExecuteBlt(pSource, pDestination, srcRect, dstRect, &angle, &scale, &colorAdjust));
    // Runs last so that the stored blits land on top of the main picture. If the main blit fails,
    // none of them is drawn.
    return DrawExtraBlits(pContext, pDestination);
}

// Draws the stored blits in index order, so where two overlap the later one covers the earlier. A
// failure stops the loop, but what was already drawn stays in the destination.
OxaResult BltFilter::DrawExtraBlits(OxaPropertyStorage* pContext, OxaFrame* pDestination) {
    const OxaInterfacePtr<BltParamStorage> pBltParamStorage = BltParamStorageOf(pContext);
    // A context without blit storage is the ordinary case of a frame with nothing extra to draw,
    // not an error.
    if (pBltParamStorage.IsNull()) return OxaResult::Ok;
    for (oxa_uint64 i = 0; i < pBltParamStorage->GetCount(); ++i) {
        OxaFrame* pFrame = nullptr;
        BltRect srcRect = {}, dstRect = {};
        oxa_uint32 angle = 0;
        // Declared inside the loop because ExecuteBlt writes the resolved scale type back; each
        // blit has to start from its own value.
        oxa_int32 scale = BltScaleAuto;
        BltColorAdjust colorAdjust = {};
        OXA_RETURN_IF_FAILED(pBltParamStorage->Get(i, &pFrame, &srcRect, &dstRect, &angle, &scale, &colorAdjust));
        OXA_CHECKED(L"ExecuteBlt(pFrame, pDestination, srcRect, dstRect, angle, scale, colorAdjust)",
                    ExecuteBlt(pFrame, pDestination, srcRect, dstRect, &angle, &scale, &colorAdjust));
    }
    return OxaResult::Ok;
}

OxaResult BltFilter::ExecuteBlt(OxaFrame* pSource, OxaFrame* pDestination, const BltRect& srcRect,
                                const BltRect& dstRect, const oxa_uint32* angle, oxa_int32* scale,
                                const BltColorAdjust* colorAdjust) {
    if (!pSource || !pDestination || !angle || !scale || !colorAdjust) return OxaResult::InvalidPointer;
    // Algebraically this is 1 / gamma: for gamma 2 it is 1.5 / 3 * 3 + 0.5 = 2, giving 0.5. Gamma
    // 1 gives 1, the value for which GetCSCInvMatrix returns a different matrix.
    const float gammaK = 1.0f / ((((colorAdjust->gamma - 0.5f) / 3.0f) * 3.0f) + 0.5f);
    // The correction goes into a copy because BlitNV12 needs the requested range as well as the
    // resolved one.
    BltColorAdjust colorAdjustCorrected = *colorAdjust;
    colorAdjustCorrected.range = CorrectedRange(colorAdjust->range, dstRect);
    // Only the sizes are compared, not the positions. A 640x360 area moved to another place in the
    // output runs bilinear even if Lanczos was requested, as there is nothing to resample.
    if ((srcRect.GetWidth() == dstRect.GetWidth() && srcRect.GetHeight() == dstRect.GetHeight()) ||
        *scale == BltScaleAuto)
        *scale = BltScaleBilinear;

    const OxaFrameFormat from = pSource->GetFormat(), to = pDestination->GetFormat();
    const bool toBGRA = to == OxaFrameFormat::BGRA;
    // Tested before the empty rectangles, so an unsupported format is reported even when nothing
    // would be drawn. This also holds for the frames of stored blits, which must be NV12 too.
    if (from != OxaFrameFormat::NV12 || (!toBGRA && to != OxaFrameFormat::NV12)) return OxaResult::MetaMismatch;
    // Has to come before the Lanczos table is requested, since that table depends on the ratios of
    // the two rectangles.
    if (IsEmpty(srcRect) || IsEmpty(dstRect)) return OxaResult::Ok;
    // The branches below hand these plane pointers straight to the units, so every plane they use
    // is checked here: Y and UV of the source, then BGRA or Y and UV of the destination.
    if (!pSource->GetPlane(OxaPlaneId::PlaneY) || !pSource->GetPlane(OxaPlaneId::PlaneUV) ||
        !pDestination->GetPlane(toBGRA ? OxaPlaneId::PlaneBGRA : OxaPlaneId::PlaneY) ||
        (!toBGRA && !pDestination->GetPlane(OxaPlaneId::PlaneUV))) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"plane");
        return OxaResult::InvalidPointer;
    }
    if (toBGRA)
        return ConvertToBGRA(pSource, pDestination, srcRect, dstRect, *angle, *scale, colorAdjustCorrected, gammaK);
    return BlitNV12(pSource, pDestination, srcRect, dstRect, *angle, *scale, *colorAdjust, colorAdjustCorrected,
                    gammaK);
}

// One unit does scaling, colour matrix and gamma together, so colour settings cost no second pass
// here and neutrality is not tested.
OxaResult BltFilter::ConvertToBGRA(OxaFrame* pSource, OxaFrame* pDestination, const BltRect& srcRect,
                                   const BltRect& dstRect, oxa_uint32 angle, oxa_int32 scale,
                                   const BltColorAdjust& colorAdjustCorrected, oxa_float gammaK) {
    // The getters hand out an acquired reference; the smart pointer gives it back on every return
    // path, including the early ones.
    OxaInterfacePtr<OxaBuffer> pCSCMatrix;
    OXA_RETURN_IF_FAILED(GetCSCMatrix( colorAdjustCorrected.brightness, colorAdjustCorrected.contrast, colorAdjustCorrected.hue, colorAdjustCorrected.saturation, &colorAdjustCorrected.range, &pCSCMatrix));
    OxaImage* srcY = pSource->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* srcUV = pSource->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* dst = pDestination->GetPlane(OxaPlaneId::PlaneBGRA);
    // Bicubic and Lanczos share one unit and differ only in the coefficient table passed to it.
    // The bicubic table takes no input, while the Lanczos one depends on the scaling ratios.
    if (scale == BltScaleBicubic || scale == BltScaleLanczos) {
        OxaInterfacePtr<OxaImage> pCoeff;
        if (scale == BltScaleBicubic) {
            OXA_RETURN_IF_FAILED(GetBicubicTable(&pCoeff));
        } else {
            OXA_RETURN_IF_FAILED(GetLanczosTable(srcRect, dstRect, &pCoeff));
        }
        BltBicubicScaleNV12toRGB* unit = ExecutionUnit<BltBicubicScaleNV12toRGB>();
        OXA_CHECKED(L"ExecutionUnit<BltBicubicScaleNV12toRGB>()->ScaleNV12toRGB( pSource->GetPlane( OxaPlaneId::PlaneY), pSource->GetPlane( OxaPlaneId::PlaneUV), pDestination->GetPlane( OxaPlaneId::PlaneBGRA), srcRect, dstRect, angle, gammaK, pCSCMatrix, phases, pCoeff)",
                    unit ? unit->ScaleNV12toRGB(srcY, srcUV, dst, srcRect, dstRect, angle, gammaK, pCSCMatrix,
                                                BltBicubicFilterPhases, pCoeff)
                         : OxaResult::Fail);
        return OxaResult::Ok;
    }
    // Any other scale value ends here, not just Bilinear.
    BltBilinearScaleNV12toRGB* unit = ExecutionUnit<BltBilinearScaleNV12toRGB>();
    OXA_CHECKED(L"ExecutionUnit<BltBilinearScaleNV12toRGB>()->ScaleNV12toRGB( pSource->GetPlane( OxaPlaneId::PlaneY), pSource->GetPlane( OxaPlaneId::PlaneUV), pDestination->GetPlane( OxaPlaneId::PlaneBGRA), srcRect, dstRect, angle, gammaK, pCSCMatrix)",
                unit ? unit->ScaleNV12toRGB(srcY, srcUV, dst, srcRect, dstRect, angle, gammaK, pCSCMatrix)
                     : OxaResult::Fail);
    return OxaResult::Ok;
}

// Scales first and adjusts colour afterwards, so a failure in the second half leaves a scaled but
// unadjusted picture in the destination.
OxaResult BltFilter::BlitNV12(OxaFrame* pSource, OxaFrame* pDestination, const BltRect& srcRect,
                              const BltRect& dstRect, oxa_uint32 angle, oxa_int32 scale,
                              const BltColorAdjust& colorAdjust, const BltColorAdjust& colorAdjustCorrected,
                              oxa_float gammaK) {
    OxaImage* srcY = pSource->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* dstY = pDestination->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* srcUV = pSource->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* dstUV = pDestination->GetPlane(OxaPlaneId::PlaneUV);
    // Set by ScaleYWithChroma when it has handled the chroma plane too; otherwise the chroma still
    // has to be scaled below.
    bool withChroma = false;
    // The table units do not rotate; a rotated blit keeps luma and chroma together on the bilinear path.
    if ((scale == BltScaleBicubic || scale == BltScaleLanczos) && angle == 0) {
        OxaInterfacePtr<OxaImage> pCoeff;
        if (scale == BltScaleBicubic) {
            OXA_RETURN_IF_FAILED(GetBicubicTable(&pCoeff));
        } else {
            OXA_RETURN_IF_FAILED(GetLanczosTable(srcRect, dstRect, &pCoeff));
        }
        BltBicubicScaleY* unit = ExecutionUnit<BltBicubicScaleY>();
        OXA_CHECKED(L"ExecutionUnit<BltBicubicScaleY>()->ScaleY( pSource->GetPlane( OxaPlaneId::PlaneY), pDestination->GetPlane( OxaPlaneId::PlaneY), srcRect, dstRect, angle, phases, pCoeff)",
                    unit ? unit->ScaleYWithChroma(srcY, dstY, srcUV, dstUV, srcRect, dstRect, angle,
                                                  BltBicubicFilterPhases, pCoeff, &withChroma)
                         : OxaResult::Fail);
    } else {
        BltBilinearScaleY* unit = ExecutionUnit<BltBilinearScaleY>();
        OXA_CHECKED(L"ExecutionUnit<BltBilinearScaleY>()->ScaleY( pSource->GetPlane( OxaPlaneId::PlaneY), pDestination->GetPlane( OxaPlaneId::PlaneY), srcRect, dstRect, angle)",
                    unit ? unit->ScaleY(srcY, dstY, srcRect, dstRect, angle) : OxaResult::Fail);
    }
    // Chroma left over is scaled bilinearly, even when luma went through a coefficient table. The
    // unit gets the same rectangles as luma although NV12 chroma has half the width and height, so
    // they must not be halved here.
    if (!withChroma) {
        BltBilinearScaleUV* chroma = ExecutionUnit<BltBilinearScaleUV>();
        OXA_CHECKED(L"ExecutionUnit<BltBilinearScaleUV>()->ScaleUV( pSource->GetPlane( OxaPlaneId::PlaneUV), pDestination->GetPlane( OxaPlaneId::PlaneUV), srcRect, dstRect, angle)",
                    chroma ? chroma->ScaleUV(srcUV, dstUV, srcRect, dstRect, angle) : OxaResult::Fail);
    }
    // Tests the requested settings, not the corrected ones. A plain 1920x1080 copy with automatic
    // range stops here, while brightness 10 continues and uses range 4.
    if (IsNeutral(colorAdjust)) return OxaResult::Ok;

    OxaInterfacePtr<OxaBuffer> pCSCMatrix, pCSCInvMatrix;
    OXA_RETURN_IF_FAILED(GetCSCMatrix( colorAdjustCorrected.brightness, colorAdjustCorrected.contrast, colorAdjustCorrected.hue, colorAdjustCorrected.saturation, &colorAdjustCorrected.range, &pCSCMatrix));
    OXA_RETURN_IF_FAILED(GetCSCInvMatrix( colorAdjustCorrected.brightness, colorAdjustCorrected.contrast, colorAdjustCorrected.hue, colorAdjustCorrected.saturation, &colorAdjustCorrected.range, gammaK, &pCSCInvMatrix));
    BltColorAdjustmentNV12* unit = ExecutionUnit<BltColorAdjustmentNV12>();
    // The destination is both source and target, so luma and chroma must already be in place.
    // Limiting the pass to dstRect keeps pixels outside this blit unchanged, which matters when a
    // stored blit is drawn over a finished picture.
    OXA_CHECKED(L"ExecutionUnit<BltColorAdjustmentNV12>()->Adjust( pDestination, pDestination, dstRect, gammaK, pCSCMatrix, pCSCInvMatrix)",
                unit ? unit->Adjust(pDestination, pDestination, dstRect, gammaK, pCSCMatrix, pCSCInvMatrix)
                     : OxaResult::Fail);
    return OxaResult::Ok;
}
