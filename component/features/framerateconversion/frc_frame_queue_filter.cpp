/*
 * Keeps recent input planes and reference planes in rings and outputs a reference picture that
 * lags behind the input. Process lets PlanesToPush choose the planes for the input rings, which
 * also extends the reference rings when needed, then attaches an older reference to the output
 * frame. The reference rings are published in the property storage, where the compensator looks
 * them up by the same keys. Luma and chroma are pushed in pairs, so one age means one picture in
 * both rings. The negotiation helpers fix the format to NV12 and trace under the file and facility
 * of their caller.
 */
#include "features/framerateconversion/frc_frame_queue_filter.h"

#include "features/shared/kept_plane.h"
#include "oxa/pyramid_storage.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"FrcFrameQueueFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/framerateconversion/frcframequeuefilter";
const wchar_t kReferenceFrame[] = L"ReferenceFrame";
const wchar_t kPassFramesThrough[] = L"PassFramesThrough";
const wchar_t kRefYKey[] = L"FrcReferenceYFramesQueue";
const wchar_t kRefUVKey[] = L"FrcReferenceUVFramesQueue";
const wchar_t kPyramidKey[] = L"PyramidScalerData";

OxaResult CreateRing(OxaInterfacePtr<OxaCircularBuffer>& ring, oxa_uint32 capacity, const wchar_t* check) {
    // Success is judged by the pointer and not by what Create returns. An existing ring is kept,
    // so the capacity matters only on the first call or after Reset.
    if (ring.IsNull()) OxaCircularBuffer::Create(capacity, &ring);
    if (!ring.IsNull()) return OxaResult::Ok;
    OxaTraceCondition(kFile, __LINE__, kFacility, check);
    return OxaResult::Fail;
}

OxaImage* ImageAt(OxaCircularBuffer* ring, oxa_uint32 age) { return QueryImageInterface(ring->Get(age)); }

}  // namespace

OxaResult NegotiateFrcInput(OxaFrameMeta* pInMeta, const wchar_t* file, const wchar_t* facility) {
    if (!pInMeta) {
        OxaTraceCondition(file, __LINE__, facility, L"pInMeta != 0");
        return OxaResult::InvalidArgument;
    }
    // Overwrites format, type and planes with what the filter requires; width and height stay as
    // the caller gave them.
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = OxaFrameType::Progressive;
    pInMeta->planes = OxaNv12Planes();
    return OxaResult::Ok;
}

OxaResult NegotiateFrcOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, const wchar_t* file,
                             const wchar_t* facility) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(file, __LINE__, facility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidArgument;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = pInMeta->type;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    pOutMeta->planes = OxaNv12Planes();
    // Process attaches planes instead of writing into the output's own, so both planes are
    // declared attachable and none in place.
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaNv12Planes();
    return OxaResult::Ok;
}

OxaResult FrcFrameQueueFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateFrcInput(pInMeta, kFile, kFacility);
}

OxaResult FrcFrameQueueFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    const OxaResult result = NegotiateFrcOutput(pInMeta, pOutMeta, kFile, kFacility);
    // Replaces the type copied from the input by the shared helper.
    if (result == OxaResult::Ok) pOutMeta->type = OxaFrameType::Progressive;
    return result;
}

OxaResult FrcFrameQueueFilter::DeclareProperties() {
    const OxaPropertyInfo reference{
        kReferenceFrame, L"IsReference", OxaVariantType::Bool, OxaVariant(true), OxaVariant(false), OxaVariant(true), 1,
        nullptr};
    const OxaPropertyInfo pass{kPassFramesThrough,
                               L"PassThrow",
                               OxaVariantType::Bool,
                               OxaVariant(false),
                               OxaVariant(false),
                               OxaVariant(true),
                               1,
                               nullptr};
    AddPropertyInfo(&reference);
    AddPropertyInfo(&pass);
    return OxaResult::Ok;
}

// The next Process call creates empty rings, so the first picture queued afterwards is taken as a
// reference whatever its flag says. The parameters last read are kept.
OxaResult FrcFrameQueueFilter::Reset() {
    m_pInputPlaneYQueue.Release();
    m_pInputPlaneUVQueue.Release();
    m_pRefPlaneYQueue.Release();
    m_pRefPlaneUVQueue.Release();
    return OxaResult::Ok;
}

void FrcFrameQueueFilter::ReadParams() {
    bool value = false;
    // A failed read leaves the member at its former value, since the local is copied only on Ok.
    if (GetProperty(kReferenceFrame, &value) == OxaResult::Ok) m_isReferenceFrame = value;
    if (GetProperty(kPassFramesThrough, &value) == OxaResult::Ok) m_passFramesThrough = value;
}

OxaResult FrcFrameQueueFilter::CreateQueues() {
    if (CreateRing(m_pInputPlaneYQueue, kInputCapacity, L"!m_pInputPlaneYQueue.IsNull()") != OxaResult::Ok ||
        CreateRing(m_pInputPlaneUVQueue, kInputCapacity, L"!m_pInputPlaneUVQueue.IsNull()") != OxaResult::Ok ||
        CreateRing(m_pRefPlaneYQueue, kReferenceCapacity, L"!m_pRefPlaneYQueue.IsNull()") != OxaResult::Ok ||
        CreateRing(m_pRefPlaneUVQueue, kReferenceCapacity, L"!m_pRefPlaneUVQueue.IsNull()") != OxaResult::Ok)
        return OxaResult::Fail;
    return OxaResult::Ok;
}

// Returns the planes for the input rings. For a reference these are the new planes, which also
// enter the reference rings here; otherwise the newest input entry is repeated and the planes
// passed in are not used. The caller does the push into the input rings.
OxaResult FrcFrameQueueFilter::PlanesToPush(OxaPropertyStorage* pContext, OxaImage* pY, OxaImage* pUV,
                                            OxaInterfacePtr<OxaImage>& pushY, OxaInterfacePtr<OxaImage>& pushUV) {
    // The first picture counts as a reference even without the flag. This guarantees an entry to
    // repeat later and a reference ring that is not empty when Process computes its age.
    if (m_isReferenceFrame || m_pInputPlaneYQueue->GetCurrentSize() == 0) {
        // On a reference the converter built the luma pyramid from this input
        // before the queue: its level 0 is the luma kept already.
        OxaPyramidStorage* pyramid = m_isReferenceFrame && pContext ? GetPyramidStorageProperty(pContext, kPyramidKey)
                                                                    : nullptr;
        OxaImage* level0 = pyramid ? QueryImageInterface(pyramid->Get(0)) : nullptr;
        // Sharing the pyramid's image saves keeping the same luma twice, but only if size and
        // pixel size agree; otherwise KeepPlane supplies the luma.
        if (level0 && level0->GetWidth() == pY->GetWidth() && level0->GetHeight() == pY->GetHeight() &&
            level0->GetPixelSize() == pY->GetPixelSize())
            pushY = level0;
        else
            OXA_CHECKED(L"KeepPlane(pSrcY, pPlaneToPushY)", KeepPlane(pY, pushY));
        OXA_CHECKED(L"KeepPlane(pSrcUV, pPlaneToPushUV)", KeepPlane(pUV, pushUV));
        m_pRefPlaneYQueue->Push(pushY.Get());
        m_pRefPlaneUVQueue->Push(pushUV.Get());
        return OxaResult::Ok;
    }
    pushY = ImageAt(m_pInputPlaneYQueue, 0);
    pushUV = ImageAt(m_pInputPlaneUVQueue, 0);
    if (pushY.IsNull() || pushUV.IsNull()) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"( pPlaneToPushY != 0 ) && ( pPlaneToPushUV != 0 )");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult FrcFrameQueueFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pSrcFrame || !pDstFrame) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"( pSrcFrame != 0 ) && ( pDstFrame != 0 )");
        return OxaResult::InvalidArgument;
    }
    ReadParams();
    if (CreateQueues() != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"OxaResult::Ok == err");
        return OxaResult::Fail;
    }
    OxaInterfacePtr<OxaImage> passY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaInterfacePtr<OxaImage> passUV = pSrcFrame->GetPlane(OxaPlaneId::PlaneUV);
    // When frames pass through, the source planes go straight to the output and no ring is
    // changed.
    if (!m_passFramesThrough) {
        OxaInterfacePtr<OxaImage> pushY, pushUV;
        const OxaResult chosen = PlanesToPush(pContext, passY.Get(), passUV.Get(), pushY, pushUV);
        if (chosen != OxaResult::Ok) return chosen;
        m_pInputPlaneYQueue->Push(pushY.Get());
        m_pInputPlaneUVQueue->Push(pushUV.Get());
        const oxa_uint32 n = m_pRefPlaneYQueue->GetCurrentSize();
        // Picks the reference at age 2, or the oldest one while fewer are held: n = 1 gives 0, n =
        // 2 gives 1, and 3 or more gives 2. n is at least 1 here, so the unsigned subtraction
        // cannot wrap.
        const oxa_uint32 age = n - 1 < 2u ? n - 1 : 2u;
        passY = ImageAt(m_pRefPlaneYQueue, age);
        passUV = ImageAt(m_pRefPlaneUVQueue, age);
        if (passY.IsNull() || passUV.IsNull()) {
            OxaTraceCondition(kFile, __LINE__, kFacility, L"( pCurFrameToPassY != 0 ) && ( pCurFrameToPassUV != 0 )");
            return OxaResult::Fail;
        }
    }
    // Set on every call, also when passing through, because Reset replaces the rings and the
    // storage must name the current ones.
    if (pContext) {
        pContext->SetProperty(kRefYKey, static_cast<OxaInterface*>(m_pRefPlaneYQueue.Get()));
        pContext->SetProperty(kRefUVKey, static_cast<OxaInterface*>(m_pRefPlaneUVQueue.Get()));
    }
    OXA_CHECKED(L"pDstFrame->AttachPlane(OxaPlaneId::PlaneY, pCurFrameToPassY)",
                pDstFrame->AttachPlane(OxaPlaneId::PlaneY, passY.Get()));
    OXA_CHECKED(L"pDstFrame->AttachPlane(OxaPlaneId::PlaneUV, pCurFrameToPassUV)",
                pDstFrame->AttachPlane(OxaPlaneId::PlaneUV, passUV.Get()));
    return OxaResult::Ok;
}

}  // namespace oxa
