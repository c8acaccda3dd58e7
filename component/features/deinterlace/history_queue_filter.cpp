/*
 * Feeds a queue of past fields that other filters can read through the frame context. The
 * constructor creates the queue, each Process call sets it as a context property and pushes the
 * incoming frame, and Reset clears it between unrelated sequences. Negotiation asks for no output
 * planes, which is why Process ignores its destination frame.
 */
#include "features/deinterlace/history_queue_filter.h"

#include "features/deinterlace/deinterlace_support.h"
#include "oxa/frame_storage.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"HistoryQueueFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/historyqueuefilter";
}  // namespace

// A constructor can't return a result, so a failed creation is just traced here; Reset and Process
// test the pointer before they use it.
HistoryQueueFilter::HistoryQueueFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {
    if (OxaCircularBuffer::Create(kHistoryCapacity, &m_pFrameHistory) != OxaResult::Ok)
        OxaTraceFailedCondition(kFile, __LINE__, L"OxaCircularBuffer::Create(10, &m_pFrameHistory ) == OxaResult::Ok");
}

// Leaves the metadata as it is: whatever format arrives is accepted, and a null pointer is the one
// thing refused.
OxaResult HistoryQueueFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0");
        return OxaResult::InvalidPointer;
    }
    return OxaResult::Ok;
}

OxaResult HistoryQueueFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidPointer;
    }
    // The cast limits the assignment to the base part of pOutMeta, so the fields that the output
    // type adds must be set one by one below.
    static_cast<OxaFrameMeta&>(*pOutMeta) = *pInMeta;
    pOutMeta->planes = OxaPlanesSet::None;
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult HistoryQueueFilter::Reset() {
    // With no queue there is nothing to empty, so Reset still reports Ok.
    if (!m_pFrameHistory.IsNull()) m_pFrameHistory->Clear();
    return OxaResult::Ok;
}

OxaResult HistoryQueueFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame*) {
    if (m_pFrameHistory.IsNull()) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"m_pFrameHistory.IsNull() == false");
        return OxaResult::InvalidPointer;
    }
    if (!pContext) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pContext != 0");
        return OxaResult::InvalidPointer;
    }
    // The property carries the queue's own interface pointer, not a list of fields, and it is set
    // before the current field is pushed.
    OXA_CHECKED(L"pContext->SetProperty(OXA_PROPERTY_ID(\"FrameHistory\"), m_pFrameHistory.Get() )",
                  pContext->SetProperty(kFrameHistoryKey,
                                        static_cast<OxaInterface*>(m_pFrameHistory.Get())));
    OxaInterfacePtr<OxaFrameStorage> pField;
    OXA_CHECKED(L"OxaFrameStorage::Create(pSrcFrame, &pField)",
                  OxaFrameStorage::Create(pSrcFrame, &pField));
    m_pFrameHistory->Push(pField.Get());
    return OxaResult::Ok;
}

}  // namespace oxa
