/*
 * Runs one deinterlacing method on one entry and hands both negotiations to the shared NV12
 * helpers. Process finds the field history, refuses it when it is shorter than the method asks
 * for, lets the method set up its resources, then passes it the newest field's parity. The
 * resource step comes before ExecuteMethod, so a method can count on it having succeeded.
 */
#include "features/deinterlace/deinterlace_base_filter.h"

#include "features/deinterlace/deinterlace_support.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"DeinterlaceBaseFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/deinterlacebasefilter";
}  // namespace

OxaResult DeinterlaceBaseFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kDeintFieldInput, kFile, kFacility);
}

OxaResult DeinterlaceBaseFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    return NegotiateNv12Output(pInMeta, pOutMeta, kDeintFrameOutput, kFile, kFacility);
}

OxaResult DeinterlaceBaseFilter::Process(OxaPropertyStorage* pFrameContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    OxaCircularBuffer* pHistory = GetFrameHistory(pFrameContext);
    if (!pHistory) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pHistory != NULL");
        return OxaResult::Fail;
    }
    // A short history fails without a trace; a size equal to the required one is enough.
    if (pHistory->GetCurrentSize() < GetRequiredHistorySize()) return OxaResult::Fail;
    OXA_RETURN_IF_FAILED(InitAlgorithmResources(pSrcFrame, GetDevice() ));
    oxa_int32 lastPhase = 0;
    OXA_CHECKED(L"pFrameContext->GetProperty(OXA_PROPERTY_ID(\"DeintFramePhase\"), &lastPhase)",
                  pFrameContext->GetProperty(kDeintFramePhaseKey, &lastPhase));
    // The methods' parities count from the newest field's.
    lastPhase = DeintNewestParity(pFrameContext, lastPhase);
    OXA_RETURN_IF_FAILED(ExecuteMethod(pFrameContext, pHistory, pDstFrame, lastPhase));
    return OxaResult::Ok;
}

}  // namespace oxa
