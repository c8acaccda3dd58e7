#include "features/deinterlace/deinterlace_base_filter.h"

#include "features/deinterlace/deinterlace_support.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"DeinterlaceBaseFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/deinterlacebasefilter";
}  // namespace

OxaResult DeinterlaceBaseFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = OxaFrameType::Field;
    pInMeta->planes = DeintNv12Planes();
    return OxaResult::Ok;
}

OxaResult DeinterlaceBaseFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = OxaFrameType::Progressive;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height * 2;
    pOutMeta->planes = DeintNv12Planes();
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult DeinterlaceBaseFilter::Process(OxaPropertyStorage* pFrameContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    OxaCircularBuffer* pHistory = GetFrameHistory(pFrameContext);
    if (!pHistory) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pHistory != NULL");
        return OxaResult::Fail;
    }
    if (pHistory->GetCurrentSize() < GetRequiredHistorySize()) return OxaResult::Fail;
    OXA_RETURN_IF_FAILED(kFacility, kFile, InitAlgorithmResources(pSrcFrame, GetDevice() ));
    oxa_int32 lastPhase = 0;
    OXA_CHECKED(kFacility, kFile, L"pFrameContext->GetProperty(OXA_PROPERTY_ID(\"DeintFramePhase\"), &lastPhase)",
                  pFrameContext->GetProperty(kDeintFramePhaseKey, &lastPhase));
    // The methods' parities count from the newest field's.
    lastPhase = DeintNewestParity(pFrameContext, lastPhase);
    OXA_RETURN_IF_FAILED(kFacility, kFile, ExecuteMethod(pFrameContext, pHistory, pDstFrame, lastPhase));
    return OxaResult::Ok;
}

}  // namespace oxa
