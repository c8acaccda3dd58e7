// FrcVICompensator: properties, negotiation and the order of the steps.
#include "features/framerateconversion/frc_compensator.h"

#include "features/framerateconversion/frc_compensator_trace.h"
#include "features/framerateconversion/frc_frame_queue_filter.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

// For each frame the filter reads its properties into members, derives thresholds from them,
// prepares its resources and then runs up to three steps: fallback analysis, interpolation and
// static gain. The destination frame gets the interpolated planes when interpolation succeeded and
// the source planes otherwise. Fallback analysis and static gain need vector fields and are
// skipped without them. The members carry settings from one step to the next, so the parameters
// have to be updated before any step runs.
const wchar_t kFrcCompensatorFacility[] = L"FRCVICompensator";
const wchar_t kFrcCompensatorFile[] = L"impl/components/VideoProcessor/features/framerateconversion/frccompensator";

namespace {

const wchar_t* const kFacility = kFrcCompensatorFacility;
const wchar_t* const kFile = kFrcCompensatorFile;

const wchar_t kFrcStrength[] = L"FrcStrength";
const wchar_t kFallbackStrength[] = L"FallbackStrength";
const wchar_t kMakeInterpolation[] = L"MakeInterpolation";
const wchar_t kDrawDebugRect[] = L"DrawDebugRect";
const wchar_t kDrawFallbackResult[] = L"DrawFallbackResult";
const wchar_t kUseStatic[] = L"UseStatic";
const wchar_t kUseFallback[] = L"UseFallback";
const wchar_t kMakeReferenceProc[] = L"MakeReferenceProc";
const wchar_t kMakeFallbackProcessing[] = L"MakeFallbackProcessing";
const wchar_t kPreReferenceCompensation[] = L"PreReferenceCompensation";
const wchar_t kFrcViAttachPlanes[] = L"FrcViAttachPlanes";
// The spelling is the property's key, and the same constant serves declaration and reading, so the
// two cannot drift apart.
const wchar_t kInterpolationCoeficient[] = L"InterpolationCoeficient";

// The three variants are the default followed by the bounds false and true.
OxaPropertyInfo BoolInfo(const wchar_t* name, const wchar_t* description, bool value) {
    return {name, description, OxaVariantType::Bool, OxaVariant(value), OxaVariant(false), OxaVariant(true),
            1,    nullptr};
}

// The member changes only when the read succeeds with its type.
template <class T>
void ReadInto(const OxaFilterImpl& filter, const wchar_t* name, T& member) {
    // Reading into a local keeps a failed read away from the member, which then holds the value of
    // an earlier frame or its initial one.
    T value{};
    if (filter.GetProperty(name, &value) == OxaResult::Ok) member = value;
}

}  // namespace

// The traits follow from the level once, here, and are not among the values refreshed for each
// frame.
FrcVICompensator::FrcVICompensator(const OxaFilterParams* params, oxa_int32 level)
    : OxaFilterImpl(params), m_level(level), m_traits(FrcTraitsOfLevel(level)) {}

OxaResult FrcVICompensator::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateFrcInput(pInMeta, kFile, kFacility);
}

OxaResult FrcVICompensator::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    return NegotiateFrcOutput(pInMeta, pOutMeta, kFile, kFacility);
}

OxaResult FrcVICompensator::DeclareProperties() {
    // By default interpolation runs at the midpoint 0.5, while fallback analysis and static gain
    // stay off because MakeFallbackProcessing and MakeReferenceProc start as false.
    const OxaPropertyInfo infos[] = {
        {kFrcStrength, kFrcStrength, OxaVariantType::Int32, OxaVariant(oxa_int32{100}), OxaVariant(oxa_int32{0}),
         OxaVariant(oxa_int32{100}), 1, nullptr},
        {kFallbackStrength, kFallbackStrength, OxaVariantType::Int32, OxaVariant(oxa_int32{50}),
         OxaVariant(oxa_int32{0}), OxaVariant(oxa_int32{100}), 1, nullptr},
        BoolInfo(kMakeInterpolation, kMakeInterpolation, true),
        BoolInfo(kDrawDebugRect, kDrawDebugRect, false),
        BoolInfo(kDrawFallbackResult, L"DrawFallback", false),
        BoolInfo(kUseStatic, kUseStatic, true),
        BoolInfo(kUseFallback, kUseFallback, true),
        BoolInfo(kMakeReferenceProc, L"Reference flag", false),
        BoolInfo(kMakeFallbackProcessing, L"Fallback flag", false),
        BoolInfo(kPreReferenceCompensation, L"Pre Reference compensation flag", true),
        BoolInfo(kFrcViAttachPlanes, L"Attach planes", false),
        {kInterpolationCoeficient, L"Interpolating coef", OxaVariantType::Float, OxaVariant(0.5f), OxaVariant(0.0f),
         OxaVariant(1.0f), 1, nullptr},
    };
    for (const OxaPropertyInfo& info : infos) AddPropertyInfo(&info);
    // Each unit is registered under the name of its interface plus a platform key. The blur has a
    // CL and a CPU version under the same name; the other units have CL only.
    RegisterExecutionUnit(FrcVIInterpolate::UnitName(), L"CL", &OxaCreateExecutionUnit<FrcVIInterpolateGPU>);
    RegisterExecutionUnit(FrcVIBlurImage::UnitName(), L"CL", &OxaCreateExecutionUnit<FrcVIBlurImageGPU>);
    RegisterExecutionUnit(FrcVIBlurImage::UnitName(), L"CPU", &OxaCreateExecutionUnit<FrcVIBlurImageCPU>);
    RegisterExecutionUnit(FrcVICalculateStaticGain::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<FRCVICalculateStaticGainGPU>);
    RegisterExecutionUnit(FrcVIFallbackAnalysis::UnitName(), L"CL", &OxaCreateExecutionUnit<FRCVIFallbackAnalysisGPU>);
    return OxaResult::Ok;
}

// The context pointer comes from the caller of Process, so it is only forgotten here, not
// released.
OxaResult FrcVICompensator::Reset() {
    ReleaseResources();
    m_width = 0;
    m_height = 0;
    m_pContext = nullptr;
    return OxaResult::Ok;
}

// Runs for every frame through UpdateParameters, so a changed property takes effect with the next
// Process call.
void FrcVICompensator::ReadParams() {
    ReadInto(*this, kFrcStrength, m_frcStrength);
    ReadInto(*this, kFallbackStrength, m_fallbackStrength);
    ReadInto(*this, kMakeInterpolation, m_makeInterpolation);
    ReadInto(*this, kDrawDebugRect, m_drawDebugRect);
    ReadInto(*this, kDrawFallbackResult, m_drawFallbackResult);
    ReadInto(*this, kUseStatic, m_useStatic);
    ReadInto(*this, kUseFallback, m_useFallback);
    ReadInto(*this, kMakeReferenceProc, m_makeReferenceProc);
    ReadInto(*this, kMakeFallbackProcessing, m_makeFallbackProcessing);
    ReadInto(*this, kPreReferenceCompensation, m_preReferenceCompensation);
    ReadInto(*this, kInterpolationCoeficient, m_interpolationCoef);
}

// The properties are read first because the thresholds use the fallback strength; in the other
// order they would lag one frame behind a change.
void FrcVICompensator::UpdateParameters(oxa_int32 width) {
    ReadParams();
    m_thresholds = FrcDerivedThresholds(width, m_fallbackStrength);
}

OxaResult FrcVICompensator::AttachPlanes(OxaImage* pY, OxaImage* pUV, OxaFrame* pDst) {
    OXA_CHECKED(L"pDst->AttachPlane(OxaPlaneId::PlaneY, pSrcY)",
                pDst->AttachPlane(OxaPlaneId::PlaneY, pY));
    OXA_CHECKED(L"pDst->AttachPlane(OxaPlaneId::PlaneUV, pSrcUV)",
                pDst->AttachPlane(OxaPlaneId::PlaneUV, pUV));
    return OxaResult::Ok;
}

// Allocates both targets with the format, tiling, memory flags and size of the source planes, then
// interpolates into them. The caller owns the pointers, so the images live on after this returns.
// The result is Ok, NoProperty when there was nothing to interpolate from, or a failure.
OxaResult FrcVICompensator::InterpolateOutput(OxaImage* pSrcY, OxaImage* pSrcUV, OxaInterfacePtr<OxaImage>& dstY,
                                              OxaInterfacePtr<OxaImage>& dstUV) {
    OXA_CHECKED(L"GetDevice()->AllocImage(pSrcY->GetChannelOrder(),pSrcY->GetChannelType(), pSrcY->GetTilingMode(), "
                L"pSrcY->GetMemoryFlags(), pSrcY->GetWidth(), pSrcY->GetHeight(), &pDstY)",
                GetDevice()->AllocImage(pSrcY->GetChannelOrder(), pSrcY->GetChannelType(), pSrcY->GetTilingMode(),
                                        pSrcY->GetMemoryFlags(), pSrcY->GetWidth(), pSrcY->GetHeight(), &dstY));
    OXA_CHECKED(L"GetDevice()->AllocImage(pSrcUV->GetChannelOrder(),pSrcUV->GetChannelType(), "
                L"pSrcUV->GetTilingMode(), pSrcUV->GetMemoryFlags(), pSrcUV->GetWidth(), pSrcUV->GetHeight(), "
                L"&pDstUV)",
                GetDevice()->AllocImage(pSrcUV->GetChannelOrder(), pSrcUV->GetChannelType(), pSrcUV->GetTilingMode(),
                                        pSrcUV->GetMemoryFlags(), pSrcUV->GetWidth(), pSrcUV->GetHeight(), &dstUV));
    // The two indices stay one apart: the pair is 3 and 2 with pre-reference compensation, and 2
    // and 1 without it.
    const oxa_uint32 older = m_preReferenceCompensation ? 3 : 2;
    const oxa_uint32 newer = m_preReferenceCompensation ? 2 : 1;
    const OxaResult err = Interpolate(dstY.Get(), dstUV.Get(), m_interpolationCoef, older, newer);
    // NoProperty is passed on without a trace, because Process treats it as a normal case and
    // shows the source planes.
    if (err != OxaResult::Ok && err != OxaResult::NoProperty) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"OxaResult::Ok == err || OxaResult::NoProperty == err");
        return OxaResult::Fail;
    }
    return err;
}

OxaResult FrcVICompensator::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pSrcFrame || !pDstFrame) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSrcFrame != 0 && pDstFrame != 0");
        return OxaResult::InvalidArgument;
    }
    // Stored before the steps run, so they can reach the context through the member.
    m_pContext = pContext;
    // Comes after the null check, since it needs the source frame's width.
    UpdateParameters(pSrcFrame->GetWidth());
    // Preparation runs even when interpolation is switched off. If it fails, the frame ends here
    // and no planes are attached.
    const OxaResult prepared = PrepareResources(pSrcFrame, kBlockSize);
    if (prepared != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"OxaResult::Ok == PrepareResources(pSrcFrame, blockSize)");
        return prepared;
    }
    OxaImage* pSrcY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* pSrcUV = pSrcFrame->GetPlane(OxaPlaneId::PlaneUV);
    if (!pSrcY || !pSrcUV) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSrcY != 0 && pSrcUV != 0");
        return OxaResult::InvalidArgument;
    }
    // Passes the source planes straight through, skipping analysis and static gain as well.
    if (!m_makeInterpolation) return AttachPlanes(pSrcY, pSrcUV, pDstFrame);

    // Without vector fields there is nothing to analyse and no static gain.
    if (m_hasVectors && m_makeFallbackProcessing && FallbackAnalysis() != OxaResult::Ok) {
        // Unlike a failure in the later steps, this one returns before any plane is attached to
        // the destination.
        OxaTraceCondition(kFile, __LINE__, kFacility, L"(OxaResult::Ok == err)");
        return OxaResult::Fail;
    }
    // A failed step leaves the source planes as the output and is returned.
    OxaResult failure = OxaResult::Ok;
    // These hold the new images until they are attached at the end. They stay empty when
    // interpolation is skipped.
    OxaInterfacePtr<OxaImage> dstY, dstUV;
    bool interpolated = false;
    // At a coefficient of 0 nothing is allocated and the source planes are used; at 1.0
    // interpolation still runs.
    if (m_interpolationCoef > 0.0f) {
        const OxaResult err = InterpolateOutput(pSrcY, pSrcUV, dstY, dstUV);
        // NoProperty leaves both interpolated and failure unset, so the source planes go out and
        // the call can still return Ok.
        interpolated = err == OxaResult::Ok;
        if (err != OxaResult::Ok && err != OxaResult::NoProperty) failure = err;
    }
    if (m_hasVectors && m_makeReferenceProc && StaticGainStep() != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"(OxaResult::Ok == err)");
        // Static gain also runs after a failed interpolation, so an earlier failure is kept and
        // the caller gets the first one.
        if (failure == OxaResult::Ok) failure = OxaResult::Fail;
    }
    // One flag selects both planes, so luma and chroma come from the same picture.
    OxaImage* pOutY = interpolated ? dstY.Get() : pSrcY;
    OxaImage* pOutUV = interpolated ? dstUV.Get() : pSrcUV;
    // A failed attach returns Fail at once, in place of any failure recorded before it.
    if (AttachPlanes(pOutY, pOutUV, pDstFrame) != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"(OxaResult::Ok == err)");
        return OxaResult::Fail;
    }
    // The planes are attached by now, so even when this returns a failure the destination frame
    // has a picture.
    return failure;
}

}  // namespace oxa
