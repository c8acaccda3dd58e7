/*
 * Denoises NV12 frames over time by blending each plane with the filter's own previous output.
 * Process checks the frames, derives the blend coefficient, makes sure the kept images exist, and
 * then runs the frame or the field unit according to the frame type. A unit writes into the "next"
 * images, which are copied to the destination frame and then swapped with the "previous" ones, so
 * the output becomes the history of the following frame. Reset drops the four images, and the next
 * frame starts the recursion anew.
 */
#include "features/temporaldenoise/temporal_denoise_filter.h"

#include <utility>

#include "features/shared/released_on_failure.h"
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
    // These texts go to the trace when a step fails; unit names the lookup, the other two the
    // calls per plane.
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
    // No unit was found for the request; this is a failure of the frame, not a reason to pass it
    // through.
    if (!pUnit) {
        OxaTraceNull(kFile, __LINE__, kFacility, texts.unit);
        return OxaResult::Fail;
    }
    OXA_CHECKED(texts.denoiseY, pUnit->Denoise(srcY, prevY, dstY, coeff));
    OXA_CHECKED(texts.denoiseUV, pUnit->Denoise(srcUV, prevUV, dstUV, coeff));
    return OxaResult::Ok;
}

// Makes image a device image of order and width x height unless it already
// has that size; made: whether it was made.
OxaResult EnsureImage(OxaDevice* device, OxaChannelOrder order, oxa_int32 width, oxa_int32 height,
                      OxaInterfacePtr<OxaImage>& image, const wchar_t* allocText, bool& made) {
    // Compares size alone. The channel order is not looked at, so a given image has to be
    // requested with the same order at each call.
    made = image.IsNull() || image->GetWidth() != width || image->GetHeight() != height;
    if (!made) return OxaResult::Ok;
    // The old image is let go before the new one is requested, so the two sizes are not held by
    // this pointer at once.
    image.Release();
    OXA_CHECKED(allocText, device->AllocImage(order, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                              OxaMemoryFlags::HostNoAccess, width, height, &image));
    return OxaResult::Ok;
}

// The previous output of source's plane, made as a copy of source when it is
// (re)made: the recursion starts from the first frame itself, which then
// passes unchanged (made again on the next frame when the copy fails). The next output beside it, of the same format and size.
OxaResult EnsurePlaneImages(OxaDevice* device, OxaChannelOrder order, OxaImage* source,
                            OxaInterfacePtr<OxaImage>& previous, OxaInterfacePtr<OxaImage>& next,
                            const wchar_t* allocPreviousText, const wchar_t* copyText, const wchar_t* allocNextText) {
    // Taken from the plane and not from the frame, so the chroma images get the chroma plane's
    // own, smaller size.
    const oxa_int32 width = source->GetWidth(), height = source->GetHeight();
    bool made = false;
    OXA_RETURN_IF_FAILED(EnsureImage(device, order, width, height, previous, allocPreviousText, made));
    // Without the release, an image whose copy failed would have the right size, pass EnsureImage
    // on the next frame and feed undefined contents into the recursion.
    if (made) OXA_CHECKED(copyText, ReleasedOnFailure(previous, source->Copy(previous.Get())));
    // The next image gets no first contents because the denoise writes it before it is read. Here
    // made is only an output that nobody uses.
    return EnsureImage(device, order, width, height, next, allocNextText, made);
}

}  // namespace

TemporalDenoiseFilter::~TemporalDenoiseFilter() {
    m_nextDstUV.Release();
    m_nextDstY.Release();
    m_prevDstUV.Release();
    m_prevDstY.Release();
}

// The frame type is left as proposed, because progressive and interlaced frames are both handled
// and DenoisePlanes chooses by the type of the frame that arrives.
OxaResult TemporalDenoiseFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->planes = OxaNv12Planes();
    return OxaResult::Ok;
}

// Type and in-place set stay as the caller proposed them; nothing may be attached.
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

// Use this when the next frame does not continue the last one: with the images gone,
// AllocateResources makes them again and seeds the history from that frame. The coefficient needs
// no reset, as Process derives it again for each frame.
OxaResult TemporalDenoiseFilter::Reset() {
    m_prevDstY.Release();
    m_prevDstUV.Release();
    m_nextDstY.Release();
    m_nextDstUV.Release();
    return OxaResult::Ok;
}

OxaResult TemporalDenoiseFilter::DeclareProperties() {
    // Strength defaults to 64 in a range of 1 to 100. It is an integer here and becomes a float
    // coefficient in ReadParams.
    const OxaPropertyInfo strength{PropertyStrength,        L"Temporal Denoise Strength", OxaVariantType::Int32,
                                   OxaVariant(oxa_int32{64}), OxaVariant(oxa_int32{1}),     OxaVariant(oxa_int32{100}),
                                   1,                         nullptr};
    AddPropertyInfo(&strength);
    // Both units are registered once for "CL" and once for "CPU" under the same unit name, so
    // DenoisePlanes can ask for a unit without knowing which of the two it gets.
    RegisterExecutionUnit(FieldTemporalDenoise::UnitName(), L"CL", &OxaCreateExecutionUnit<FieldTemporalDenoiseCL>);
    RegisterExecutionUnit(FrameTemporalDenoise::UnitName(), L"CL", &OxaCreateExecutionUnit<FrameTemporalDenoiseCL>);
    RegisterExecutionUnit(FieldTemporalDenoise::UnitName(), L"CPU", &OxaCreateExecutionUnit<FieldTemporalDenoiseCPU>);
    RegisterExecutionUnit(FrameTemporalDenoise::UnitName(), L"CPU", &OxaCreateExecutionUnit<FrameTemporalDenoiseCPU>);
    return OxaResult::Ok;
}

// Reads m_progressiveOrHd, so Process has to set that first. As this runs for each frame, a
// changed strength takes effect on the next frame without a reset.
OxaResult TemporalDenoiseFilter::ReadParams() {
    oxa_int32 val = 0;
    OXA_CHECKED(L"GetProperty(PropertyStrength, &val)", GetProperty(PropertyStrength, &val));
    m_coeff = MapTemporalDenoiseStrength(static_cast<oxa_float>(val), m_progressiveOrHd);
    return OxaResult::Ok;
}

// Called for each frame, but allocates only on the first one, after Reset, or when a plane changes
// size. Going from 1920 x 1080 to 1280 x 720 remakes the images and restarts the history from the
// new frame.
OxaResult TemporalDenoiseFilter::AllocateResources(OxaFrame* pSrcFrame) {
    // Luma has one byte per pixel, hence the order R.
    OXA_RETURN_IF_FAILED(EnsurePlaneImages(
        GetDevice(), OxaChannelOrder::R, pSrcFrame->GetPlane(OxaPlaneId::PlaneY), m_prevDstY, m_nextDstY,
        L"GetDevice()->AllocImage( OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, "
        L"OxaMemoryFlags::HostNoAccess, pSrcFrame->GetWidth(), pSrcFrame->GetHeight(), &m_prevDstY )",
        L"pSrcFrame->GetPlane( OxaPlaneId::PlaneY )->Copy( m_prevDstY.Get() )",
        L"GetDevice()->AllocImage( OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, "
        L"OxaMemoryFlags::HostNoAccess, pSrcFrame->GetWidth(), pSrcFrame->GetHeight(), &m_nextDstY )"));
    // Chroma has an interleaved pair of bytes per pixel, hence RG. It is reached only when the
    // luma images are ready; after a failure here those stay and are found again on the next
    // frame.
    return EnsurePlaneImages(
        GetDevice(), OxaChannelOrder::RG, pSrcFrame->GetPlane(OxaPlaneId::PlaneUV), m_prevDstUV, m_nextDstUV,
        L"GetDevice()->AllocImage( OxaChannelOrder::RG, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, "
        L"OxaMemoryFlags::HostNoAccess, pSrcFrame->GetWidth() / 2, pSrcFrame->GetHeight() / 2, &m_prevDstUV )",
        L"pSrcFrame->GetPlane( OxaPlaneId::PlaneUV )->Copy( m_prevDstUV.Get() )",
        L"GetDevice()->AllocImage( OxaChannelOrder::RG, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, "
        L"OxaMemoryFlags::HostNoAccess, pSrcFrame->GetWidth() / 2, pSrcFrame->GetHeight() / 2, &m_nextDstUV )");
}

OxaResult TemporalDenoiseFilter::DenoisePlanes(OxaFrame* pSrcFrame, OxaFrame* pDstFrame, bool& ran) {
    const OxaFrameType type = pSrcFrame->GetType();
    // The order of the two fields makes no difference here: both interlaced types run the same
    // unit with the same arguments.
    const bool field = type == OxaFrameType::InterlacedTopFieldFirst || type == OxaFrameType::InterlacedBottomFieldFirst;
    ran = type == OxaFrameType::Progressive || field;
    // Any other type returns Ok with ran false, and it is up to Process to bring the history up to
    // date.
    if (!ran) return OxaResult::Ok;
    OxaImage* srcY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* srcUV = pSrcFrame->GetPlane(OxaPlaneId::PlaneUV);
    // The unit writes to the next images and not to the destination frame, because the result is
    // needed again as history and the previous images must stay intact while they are read.
    const OxaResult denoised =
        field ? DenoiseWith(ExecutionUnit<FieldTemporalDenoise>(), kFieldTexts, srcY, m_prevDstY.Get(),
                            m_nextDstY.Get(), srcUV, m_prevDstUV.Get(), m_nextDstUV.Get(), m_coeff)
              : DenoiseWith(ExecutionUnit<FrameTemporalDenoise>(), kFrameTexts, srcY, m_prevDstY.Get(),
                            m_nextDstY.Get(), srcUV, m_prevDstUV.Get(), m_nextDstUV.Get(), m_coeff);
    // Leaves before the swap, so a failed denoise does not turn a half-written image into history.
    if (denoised != OxaResult::Ok) return denoised;
    // Copied before the swap, since afterwards m_nextDstY would hold the output of the frame
    // before.
    OXA_CHECKED(L"m_nextDstY->Copy( pDstFrame->GetPlane( OxaPlaneId::PlaneY ) )",
                m_nextDstY->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneY)));
    OXA_CHECKED(L"m_nextDstUV->Copy( pDstFrame->GetPlane( OxaPlaneId::PlaneUV ) )",
                m_nextDstUV->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneUV)));
    // Swapping the pointers makes this output the next frame's history without another copy, and
    // the old history becomes the next target. Both planes are swapped together, after both copies
    // succeeded, so luma and chroma history belong to the same frame.
    std::swap(m_prevDstY, m_nextDstY);
    std::swap(m_prevDstUV, m_nextDstUV);
    return OxaResult::Ok;
}

// Writes into the previous images, which therefore have to exist; Process calls AllocateResources
// before it gets here.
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
    // Both planes of both frames are tested up front, as the steps below use the source planes
    // without a further test and copy into the destination planes.
    for (OxaFrame* frame : {pSrcFrame, pDstFrame}) {
        if (!frame->GetPlane(OxaPlaneId::PlaneY) || !frame->GetPlane(OxaPlaneId::PlaneUV)) {
            OxaTraceCondition(kFile, __LINE__, kFacility,
                              L"pFrame->GetPlane( OxaPlaneId::PlaneY ) != 0 && pFrame->GetPlane( OxaPlaneId::PlaneUV ) != 0");
            return OxaResult::InvalidPointer;
        }
    }
    // The limit is exclusive: 720 x 576 = 414720 and 768 x 576 itself are not HD, while 1280 x 720
    // = 921600 is. A progressive frame sets the flag whatever its size.
    m_progressiveOrHd = pSrcFrame->GetType() == OxaFrameType::Progressive ||
                        static_cast<oxa_uint32>(pSrcFrame->GetWidth()) * static_cast<oxa_uint32>(pSrcFrame->GetHeight()) >
                            kSdPixels;
    // The order matters: ReadParams uses the flag just set, and DenoisePlanes uses both the
    // coefficient and the images that AllocateResources prepares.
    OXA_RETURN_IF_FAILED(ReadParams());
    OXA_RETURN_IF_FAILED(AllocateResources( pSrcFrame ));
    bool ran = false;
    const OxaResult denoised = DenoisePlanes(pSrcFrame, pDstFrame, ran);
    if (denoised != OxaResult::Ok) return denoised;
    // Taken for frame types without a unit; the history then follows the destination planes
    // instead of staying at an older frame.
    if (!ran) OXA_RETURN_IF_FAILED(KeepOutput(pDstFrame));
    return OxaResult::Ok;
}

}  // namespace oxa
