/*
 * Measures the three newest luma fields of the history and publishes a cadence record in the frame
 * context, without waiting for the measurement just started. Process calls Detect, which first
 * completes the copy begun by an earlier call, then starts a new measurement and copy, and finally
 * decides from the earlier numbers. The record therefore trails the measurement by one. The host
 * array is the target of the pending copy, so WaitForStatistics has to run before anything reads,
 * clears or frees it.
 */
#include "features/deinterlace/cadence_detect_filter.h"

#include <cstring>

#include "features/deinterlace/cadence_units.h"
#include "features/deinterlace/deinterlace_support.h"
#include "oxa/device.h"
#include "oxa/host_buffer.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"CadenceDetectFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/cadencedetectfilter";
}  // namespace

// The pending copy writes into a member array, so the object must not go away before the copy
// ends.
CadenceDetectFilter::~CadenceDetectFilter() { WaitForStatistics(); }

OxaResult CadenceDetectFilter::DeclareProperties() {
    RegisterExecutionUnit(CadenceDetect::UnitName(), L"CL", &OxaCreateExecutionUnit<CadenceDetectCL>);
    RegisterExecutionUnit(CadenceDetect::UnitName(), L"CPU", &OxaCreateExecutionUnit<CadenceDetectCPU>);
    return OxaResult::Ok;
}

OxaResult CadenceDetectFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = OxaFrameType::Field;
    // Luma is enough, since Detect reads no other plane.
    pInMeta->planes = OxaPlaneBit(OxaPlaneId::PlaneY);
    return OxaResult::Ok;
}

OxaResult CadenceDetectFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = pInMeta->type;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    // No planes are requested because the outcome is a context property, not pixels.
    pOutMeta->planes = OxaPlanesSet::None;
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult CadenceDetectFilter::WaitForStatistics() {
    if (!m_copyPending) return OxaResult::Ok;
    // Cleared before the wait, so a failed wait is reported once and not repeated by Reset or the
    // destructor.
    m_copyPending = false;
    OXA_CHECKED(L"GetDevice()->WaitForCopiesToHost(m_hostPrevDetectionResult)",
                GetDevice()->WaitForCopiesToHost(m_hostPrevDetectionResult));
    return OxaResult::Ok;
}

OxaResult CadenceDetectFilter::Reset() {
    // Has to precede the memset, or a late copy could put old statistics back over the zeros. Its
    // result is ignored so that the reset completes anyway.
    WaitForStatistics();
    m_cadence = CadenceState();
    m_frameStatisticInfo = FrameStatisticInfo{};
    std::memset(m_hostPrevDetectionResult, 0, sizeof(m_hostPrevDetectionResult));
    // Dropping the buffer makes the next Process allocate a new one.
    m_detectionResult.Release();
    return OxaResult::Ok;
}

OxaResult CadenceDetectFilter::AllocateResources(OxaFrame*, OxaFrame*) {
    // Allocated once and kept until Reset; the size does not depend on the frames, so both
    // parameters go unused.
    if (!m_detectionResult.IsNull()) return OxaResult::Ok;
    OXA_CHECKED(L"GetDevice()->AllocBuffer( OxaMemoryFlags::None, sizeof(m_hostPrevDetectionResult), "
                L"&m_detectionResult )",
                GetDevice()->AllocBuffer(OxaMemoryFlags::None, sizeof(m_hostPrevDetectionResult),
                                         &m_detectionResult));
    return OxaResult::Ok;
}

OxaResult CadenceDetectFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSource, OxaFrame* pDestination) {
    if (!pContext || !pSource || !pSource->GetPlane(OxaPlaneId::PlaneY)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pContext && pSource");
        return OxaResult::InvalidPointer;
    }
    OXA_CHECKED(L"AllocateResources(pSource, pDestination)",
                AllocateResources(pSource, pDestination));
    oxa_int32 phase = 0;
    OXA_CHECKED(L"pContext->GetProperty(OXA_PROPERTY_ID(\"DeintFramePhase\"), &phase)",
                pContext->GetProperty(kDeintFramePhaseKey, &phase));
    // During warm-up Detect returns Ok and leaves m_frameStatisticInfo alone, so a record is still
    // published, an empty one after a Reset.
    OXA_CHECKED(L"Detect( pSource, phase, pContext )", Detect(pSource, phase, pContext));
    OxaInterfacePtr<OxaHostBuffer> pFrameStatisticInfoBuffer;
    // A separate buffer for each call, so the record attached to one context does not change when
    // later fields are processed.
    OXA_CHECKED(L"OxaHostBuffer::Create( sizeof(m_frameStatisticInfo), &pFrameStatisticInfoBuffer )",
                OxaHostBuffer::Create(sizeof(m_frameStatisticInfo), &pFrameStatisticInfoBuffer));
    std::memcpy(pFrameStatisticInfoBuffer->GetData(), &m_frameStatisticInfo, sizeof(m_frameStatisticInfo));
    OXA_CHECKED(L"pContext->SetProperty( CadenceDetectFilter::PropertyIdResult, pFrameStatisticInfoBuffer.Get() )",
                pContext->SetProperty(CadenceDetectFilter::PropertyIdResult,
                                      static_cast<OxaInterface*>(pFrameStatisticInfoBuffer.Get())));
    return OxaResult::Ok;
}

OxaResult CadenceDetectFilter::Detect(OxaFrame* pSource, oxa_int32 phase, OxaPropertyStorage* pContext) {
    OxaCircularBuffer* pFieldHistory = GetFrameHistory(pContext);
    if (!pFieldHistory) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pFieldHistory != NULL");
        return OxaResult::Fail;
    }
    // The first two fields of a stream are its warm-up, not a failure.
    if (pFieldHistory->GetCurrentSize() < 3) return OxaResult::Ok;
    OxaFrame* fields[3] = {};
    for (oxa_uint32 age = 0; age < 3; ++age) {
        fields[age] = DeintHistoryField(pFieldHistory, age, kFile, __LINE__, kFacility, L"pField != NULL");
        if (!fields[age]) return OxaResult::Fail;
    }
    CadenceDetect* pUnit = ExecutionUnit<CadenceDetect>();
    if (!pUnit) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"ExecutionUnit<CadenceDetect>()");
        return OxaResult::Fail;
    }
    // Needed before the host values are read and before Zero clears the buffer that the pending
    // copy reads from.
    OXA_RETURN_IF_FAILED(WaitForStatistics());
    // Taken into locals before the new copy starts to overwrite the array. When fields 3, 4 and 5
    // are being measured, these numbers describe fields 2, 3 and 4; for the first measurement
    // after a Reset they are zeros.
    const oxa_uint32 comb = m_hostPrevDetectionResult[2];
    const oxa_uint32 diffCount = m_hostPrevDetectionResult[1];
    const oxa_uint32 maxDiff = m_hostPrevDetectionResult[0];
    // The CPU unit adds to what the buffer holds, so without this the counts would grow from field
    // to field.
    OXA_RETURN_IF_FAILED(m_detectionResult->Zero());
    // Age 0 is the newest field, so index 2 is the previous one in time and index 1 the current
    // one between them.
    OxaImage* pPrevField = fields[2]->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* pCurrField = fields[1]->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* pNextField = fields[0]->GetPlane(OxaPlaneId::PlaneY);
    const oxa_int32 isOddField = DeintNewestParity(pContext, phase);
    OXA_CHECKED(L"ExecutionUnit<CadenceDetect>()->CadenceFeatureExtracting( pPrevField, pCurrField, pNextField, "
                L"isOddField, m_detectionResult.Get() )",
                pUnit->CadenceFeatureExtracting(pPrevField, pCurrField, pNextField, isOddField,
                                                m_detectionResult.Get()));
    OXA_CHECKED(L"m_detectionResult->CopyToHost(OxaSync::NonBlocking, sizeof(m_hostPrevDetectionResult), "
                L"m_hostPrevDetectionResult)",
                m_detectionResult->CopyToHost(OxaSync::NonBlocking, sizeof(m_hostPrevDetectionResult),
                                              m_hostPrevDetectionResult));
    // Set only once the copy has been started, so a failure above leaves nothing to wait for.
    m_copyPending = true;
    OxaImage* pWorking = pSource->GetPlane(OxaPlaneId::PlaneY);
    // Must be set before DecideCadence, which picks its thresholds by it. Either dimension
    // suffices: a 1920 by 540 field is HD through its width, a 720 by 288 field is not, nor is a
    // size of exactly 1024.
    m_cadence.hd = pWorking->GetWidth() > 1024 || pWorking->GetHeight() > 1024;
    m_frameStatisticInfo = DecideCadence(m_cadence, comb, diffCount, maxDiff);
    return OxaResult::Ok;
}

}  // namespace oxa
