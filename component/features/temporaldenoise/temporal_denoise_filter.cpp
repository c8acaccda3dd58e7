#include "features/temporaldenoise/temporal_denoise_filter.h"

#include "features/shared/source_apart.h"
#include "features/temporaldenoise/temporal_denoise_support.h"
#include "features/temporaldenoise/temporal_denoise_units.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"TemporalDenoiseFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/temporaldenoisefilter/temporaldenoisefilter";
const wchar_t* const PropertyStrength = L"TemporalDenoiseStrength";
// Sources of more pixels than 768 x 576 count as HD.
constexpr oxa_uint32 kSdPixels = 442368;

// The traced texts of one unit's two calls.
struct UnitTexts {
    const wchar_t* unit;
    const wchar_t* denoiseY;
    const wchar_t* denoiseUV;
};

const UnitTexts kFrameTexts{
    L"ExecutionUnit<FrameTemporalDenoise>()",
    L"ExecutionUnit<FrameTemporalDenoise>()->Denoise( pSrcFrame->GetPlane( OxaPlaneId::PlaneY ), m_prevDstY.Get(), "
    L"pDstFrame->GetPlane( OxaPlaneId::PlaneY ), m_coeff )",
    L"ExecutionUnit<FrameTemporalDenoise>()->Denoise( pSrcFrame->GetPlane( OxaPlaneId::PlaneUV ), m_prevDstUV.Get(), "
    L"pDstFrame->GetPlane( OxaPlaneId::PlaneUV ), m_coeff )"};

const UnitTexts kFieldTexts{
    L"ExecutionUnit<FieldTemporalDenoise>()",
    L"ExecutionUnit<FieldTemporalDenoise>()->Denoise( pSrcFrame->GetPlane( OxaPlaneId::PlaneY ), m_prevDstY.Get(), "
    L"pDstFrame->GetPlane( OxaPlaneId::PlaneY ), m_coeff )",
    L"ExecutionUnit<FieldTemporalDenoise>()->Denoise( pSrcFrame->GetPlane( OxaPlaneId::PlaneUV ), m_prevDstUV.Get(), "
    L"pDstFrame->GetPlane( OxaPlaneId::PlaneUV ), m_coeff )"};

// Denoise of both planes by unit; the UV call runs only after the Y call succeeded.
template <class Unit>
OxaResult DenoiseWith(Unit* pUnit, const UnitTexts& texts, OxaImage* srcY, OxaImage* prevY, OxaImage* dstY,
                      OxaImage* srcUV, OxaImage* prevUV, OxaImage* dstUV, oxa_float coeff) {
    if (!pUnit) {
        OxaTraceNull(kFile, __LINE__, kFacility, texts.unit);
        return OxaResult::Fail;
    }
    OXA_CHECKED(texts.denoiseY, pUnit->Denoise(srcY, prevY, dstY, coeff));
    OXA_CHECKED(texts.denoiseUV, pUnit->Denoise(srcUV, prevUV, dstUV, coeff));
    return OxaResult::Ok;
}

// Makes image a device image of source's format and size holding source's
// bytes unless it already has that size: the recursion starts from the first
// frame itself, which then passes unchanged.
OxaResult EnsurePrevious(OxaDevice* device, OxaChannelOrder order, OxaImage* source, OxaInterfacePtr<OxaImage>& image,
                         const wchar_t* allocText, const wchar_t* copyText) {
    const oxa_int32 width = source->GetWidth(), height = source->GetHeight();
    if (!image.IsNull() && image->GetWidth() == width && image->GetHeight() == height) return OxaResult::Ok;
    image.Release();
    OXA_CHECKED(allocText,
                device->AllocImage(order, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                   OxaMemoryFlags::HostNoAccess, width, height, &image));
    OXA_CHECKED(copyText, source->Copy(image.Get()));
    return OxaResult::Ok;
}

}  // namespace

TemporalDenoiseFilter::~TemporalDenoiseFilter() {
    m_prevDstUV.Release();
    m_prevDstY.Release();
}

OxaResult TemporalDenoiseFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->planes = OxaNv12Planes();
    return OxaResult::Ok;
}

OxaResult TemporalDenoiseFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    pOutMeta->planes = OxaNv12Planes();
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult TemporalDenoiseFilter::Reset() {
    m_prevDstY.Release();
    m_prevDstUV.Release();
    return OxaResult::Ok;
}

OxaResult TemporalDenoiseFilter::DeclareProperties() {
    const OxaPropertyInfo strength{PropertyStrength,        L"Temporal Denoise Strength", OxaVariantType::Int32,
                                   OxaVariant(oxa_int32{64}), OxaVariant(oxa_int32{1}),     OxaVariant(oxa_int32{100}),
                                   1,                         nullptr};
    AddPropertyInfo(&strength);
    RegisterExecutionUnit(FieldTemporalDenoise::UnitName(), L"CL", &OxaCreateExecutionUnit<FieldTemporalDenoiseCL>);
    RegisterExecutionUnit(FrameTemporalDenoise::UnitName(), L"CL", &OxaCreateExecutionUnit<FrameTemporalDenoiseCL>);
    RegisterExecutionUnit(FieldTemporalDenoise::UnitName(), L"CPU", &OxaCreateExecutionUnit<FieldTemporalDenoiseCPU>);
    RegisterExecutionUnit(FrameTemporalDenoise::UnitName(), L"CPU", &OxaCreateExecutionUnit<FrameTemporalDenoiseCPU>);
    return OxaResult::Ok;
}

OxaResult TemporalDenoiseFilter::ReadParams() {
    oxa_int32 val = 0;
    OXA_CHECKED(L"GetProperty(PropertyStrength, &val)", GetProperty(PropertyStrength, &val));
    m_coeff = MapTemporalDenoiseStrength(static_cast<oxa_float>(val), m_progressiveOrHd);
    return OxaResult::Ok;
}

OxaResult TemporalDenoiseFilter::AllocateResources(OxaFrame* pSrcFrame) {
    const OxaResult y = EnsurePrevious(GetDevice(), OxaChannelOrder::R, pSrcFrame->GetPlane(OxaPlaneId::PlaneY),
                                       m_prevDstY,
                                       L"GetDevice()->AllocImage( OxaChannelOrder::R, OxaChannelType::UnsignedInt8, "
                                       L"OxaTilingMode::Linear, OxaMemoryFlags::HostNoAccess, pSrcFrame->GetWidth(), "
                                       L"pSrcFrame->GetHeight(), &m_prevDstY )",
                                       L"pSrcFrame->GetPlane( OxaPlaneId::PlaneY )->Copy( m_prevDstY.Get() )");
    if (y != OxaResult::Ok) return y;
    return EnsurePrevious(GetDevice(), OxaChannelOrder::RG, pSrcFrame->GetPlane(OxaPlaneId::PlaneUV), m_prevDstUV,
                          L"GetDevice()->AllocImage( OxaChannelOrder::RG, OxaChannelType::UnsignedInt8, "
                          L"OxaTilingMode::Linear, OxaMemoryFlags::HostNoAccess, pSrcFrame->GetWidth() / 2, "
                          L"pSrcFrame->GetHeight() / 2, &m_prevDstUV )",
                          L"pSrcFrame->GetPlane( OxaPlaneId::PlaneUV )->Copy( m_prevDstUV.Get() )");
}

OxaResult TemporalDenoiseFilter::DenoisePlanes(OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    const OxaFrameType type = pSrcFrame->GetType();
    const bool field = type == OxaFrameType::InterlacedTopFieldFirst || type == OxaFrameType::InterlacedBottomFieldFirst;
    if (type != OxaFrameType::Progressive && !field) return OxaResult::Ok;
    OxaImage* dstY = pDstFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* dstUV = pDstFrame->GetPlane(OxaPlaneId::PlaneUV);
    OxaInterfacePtr<OxaImage> srcY;
    OxaInterfacePtr<OxaImage> srcUV;
    OXA_CHECKED(L"SourceApartFrom( pSrcFrame->GetPlane( OxaPlaneId::PlaneY ), dstY, srcY )",
                SourceApartFrom(pSrcFrame->GetPlane(OxaPlaneId::PlaneY), dstY, srcY));
    OXA_CHECKED(L"SourceApartFrom( pSrcFrame->GetPlane( OxaPlaneId::PlaneUV ), dstUV, srcUV )",
                SourceApartFrom(pSrcFrame->GetPlane(OxaPlaneId::PlaneUV), dstUV, srcUV));
    if (field)
        return DenoiseWith(ExecutionUnit<FieldTemporalDenoise>(), kFieldTexts, srcY.Get(), m_prevDstY.Get(), dstY,
                           srcUV.Get(), m_prevDstUV.Get(), dstUV, m_coeff);
    return DenoiseWith(ExecutionUnit<FrameTemporalDenoise>(), kFrameTexts, srcY.Get(), m_prevDstY.Get(), dstY,
                       srcUV.Get(), m_prevDstUV.Get(), dstUV, m_coeff);
}

OxaResult TemporalDenoiseFilter::KeepOutput(OxaFrame* pDstFrame) {
    OXA_RETURN_IF_FAILED(pDstFrame->GetPlane(OxaPlaneId::PlaneY)->Copy(m_prevDstY.Get()));
    OXA_RETURN_IF_FAILED(pDstFrame->GetPlane(OxaPlaneId::PlaneUV)->Copy(m_prevDstUV.Get()));
    return OxaResult::Ok;
}

OxaResult TemporalDenoiseFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pContext || !pSrcFrame || !pDstFrame) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pContext != 0 && pSrcFrame != 0 && pDstFrame != 0");
        return OxaResult::InvalidPointer;
    }
    for (OxaFrame* frame : {pSrcFrame, pDstFrame}) {
        if (!frame->GetPlane(OxaPlaneId::PlaneY) || !frame->GetPlane(OxaPlaneId::PlaneUV)) {
            OxaTraceCondition(kFile, __LINE__, kFacility,
                              L"pFrame->GetPlane( OxaPlaneId::PlaneY ) != 0 && pFrame->GetPlane( OxaPlaneId::PlaneUV ) != 0");
            return OxaResult::InvalidPointer;
        }
    }
    m_progressiveOrHd = pSrcFrame->GetType() == OxaFrameType::Progressive ||
                        static_cast<oxa_uint32>(pSrcFrame->GetWidth()) * static_cast<oxa_uint32>(pSrcFrame->GetHeight()) >
                            kSdPixels;
    OXA_RETURN_IF_FAILED(ReadParams());
    OXA_RETURN_IF_FAILED(AllocateResources( pSrcFrame ));
    const OxaResult denoised = DenoisePlanes(pSrcFrame, pDstFrame);
    if (denoised != OxaResult::Ok) return denoised;
    OXA_RETURN_IF_FAILED(KeepOutput(pDstFrame));
    return OxaResult::Ok;
}

}  // namespace oxa
