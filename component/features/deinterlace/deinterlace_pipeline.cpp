#include "features/deinterlace/deinterlace_pipeline.h"

#include <cstring>

#include "features/deinterlace/deinterlace_support.h"
#include "features/shared/frame_statistic_info.h"
#include "oxa/features_factory.h"
#include "oxa/host_buffer.h"
#include "oxa/processor.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"DeinterlacePipeline";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/deinterlacepipeline";

constexpr const wchar_t* PropertyAlgorithmType = L"DeinterlacingMode";
constexpr const wchar_t* PropertyPulldownDetectionEnable = L"PulldownDetectionEnable";

const OxaEnumEntry kDeinterlacingModes[] = {
    {DeinterlaceMethodAuto, L"Auto"},
    {DeinterlaceMethodWeave, L"Weave"},
    {DeinterlaceMethodBOB, L"BOB"},
    {DeinterlaceMethodDirectional, L"Directional"},
    {DeinterlaceMethodMA2, L"Motion adaptive (CAF3, MA2)"},
    {DeinterlaceMethodCAF7, L"Directional motion adaptive (CAF7)"},
    {-1, nullptr},
};

// The fields each method reads; a shorter history runs Bob.
oxa_uint32 RequiredHistory(oxa_int32 mode) {
    switch (mode) {
        case DeinterlaceMethodDirectional: return 5;
        case DeinterlaceMethodMA2:
        case DeinterlaceMethodCAF7: return 4;
        case DeinterlaceMethodWeave: return 3;
        default: return 0;
    }
}

}  // namespace

#define DP_RETURN_IF_FAILED(call) OXA_RETURN_IF_FAILED(kFacility, kFile, call)

// Creates a sub-feature by its registration name into its member.
#define DP_CREATE(Name, member)                                                                              \
    do {                                                                                                     \
        const OxaResult dpResult_ = CreateSubFeature(OXA_FEATURE_ID(Name), member, __LINE__,                 \
            L"GetProcessor()->CreateFeature( OXA_FEATURE_ID( " OXA_TEXT(Name) L" ), &" OXA_TEXT(member) L" )"); \
        if (dpResult_ != OxaResult::Ok) return dpResult_;                                                    \
    } while (0)

DeinterlacePipeline::DeinterlacePipeline(const OxaPipelineParams* params) : OxaPipelineImpl(params) {
    if (!GetStorage()) return;
    const OxaPropertyInfo mode{PropertyAlgorithmType, L"Deinterlacing Mode", OxaVariantType::Int32,
                               OxaVariant(oxa_int32{DeinterlaceMethodBOB}), OxaVariant(), OxaVariant(),
                               1, kDeinterlacingModes};
    const OxaPropertyInfo pulldown{PropertyPulldownDetectionEnable, L"Pulldown Detection Enable",
                                   OxaVariantType::Bool, OxaVariant(false), OxaVariant(false), OxaVariant(true),
                                   1, nullptr};
    AddPropertyInfo(&mode);
    AddPropertyInfo(&pulldown);
}

OxaResult DeinterlacePipeline::CreateSubFeature(const char* id, OxaInterfacePtr<OxaFeature>& member,
                                                oxa_uint32 line, const wchar_t* call) {
    const OxaResult result = GetProcessor()->CreateFeature(id, &member);
    if (result != OxaResult::Ok) OxaTraceResult(kFile, line, kFacility, result, call);
    return result;
}

OxaFeature* DeinterlacePipeline::DeinterlacerFor(oxa_int32 mode) const {
    if (mode < 0 || mode >= static_cast<oxa_int32>(kMethodCount))
        return m_pDeinterlaceFilters[DeinterlaceMethodBOB].Get();
    return m_pDeinterlaceFilters[mode].Get();
}

OxaResult DeinterlacePipeline::Init() {
    DP_CREATE(SubfieldSplitter, m_pSubfieldSplitterFilter);
    DP_CREATE(HistoryQueue, m_pHistoryQueueFilter);
    DP_CREATE(DeinterlaceWeave, m_pDeinterlaceFilters[DeinterlaceMethodWeave]);
    DP_CREATE(DeinterlaceBob, m_pDeinterlaceFilters[DeinterlaceMethodBOB]);
    DP_CREATE(DeinterlaceMA2, m_pDeinterlaceFilters[DeinterlaceMethodMA2]);
    DP_CREATE(DeinterlaceCAF7, m_pDeinterlaceFilters[DeinterlaceMethodCAF7]);
    DP_CREATE(DeinterlaceDirectional, m_pDeinterlaceFilters[DeinterlaceMethodDirectional]);
    DP_CREATE(CadenceDetect, m_pCadenceDetectFilter);
    DP_CREATE(CadenceReconstruct, m_pCadenceReconstructFilter);
    DP_CREATE(TemporalDenoise, m_pTemporalDenoiseFilter);
    m_pDeinterlaceFilters[DeinterlaceMethodAuto] = m_pDeinterlaceFilters[DeinterlaceMethodBOB];
    return OxaResult::Ok;
}

OxaResult DeinterlacePipeline::Reset() {
    OxaFeature* const features[] = {
        m_pDeinterlaceFilters[1].Get(), m_pDeinterlaceFilters[2].Get(), m_pDeinterlaceFilters[3].Get(),
        m_pDeinterlaceFilters[4].Get(), m_pDeinterlaceFilters[5].Get(), m_pCadenceDetectFilter.Get(),
        m_pCadenceReconstructFilter.Get(), m_pHistoryQueueFilter.Get(), m_pSubfieldSplitterFilter.Get(),
        m_pTemporalDenoiseFilter.Get()};
    for (OxaFeature* feature : features)
        if (feature) feature->Reset();
    m_pLastDeinterlacer = nullptr;
    return OxaResult::Ok;
}

OxaResult DeinterlacePipeline::Terminate() {
    m_pLastDeinterlacer = nullptr;
    for (auto& filter : m_pDeinterlaceFilters) filter.Release();
    m_pCadenceDetectFilter.Release();
    m_pCadenceReconstructFilter.Release();
    m_pHistoryQueueFilter.Release();
    m_pSubfieldSplitterFilter.Release();
    m_pTemporalDenoiseFilter.Release();
    return OxaResult::Ok;
}

OxaResult DeinterlacePipeline::Execute() {
    DP_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pSubfieldSplitterFilter.Get()));
    DP_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pHistoryQueueFilter.Get()));
    bool pullDownDetection = false;
    DP_RETURN_IF_FAILED(GetProperty(PropertyPulldownDetectionEnable, &pullDownDetection));
    OxaPropertyStorage* pFrameContext = nullptr;
    DP_RETURN_IF_FAILED(GetProcessor()->FlushQueue(&pFrameContext));
    if (pullDownDetection) {
        DP_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pCadenceDetectFilter.Get()));
        DP_RETURN_IF_FAILED(GetProcessor()->FlushQueue(&pFrameContext));
        return ExecuteCadence(pFrameContext);
    }
    DP_RETURN_IF_FAILED(ExecuteDeint(pFrameContext));
    return OxaResult::Ok;
}

OxaResult DeinterlacePipeline::ExecuteCadence(OxaPropertyStorage* pFrameContext) {
    OxaHostBuffer* pCadenceResult = GetHostBufferProperty(pFrameContext, kCadenceResultKey);
    if (!pCadenceResult || pCadenceResult->GetSize() < sizeof(FrameStatisticInfo)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pCadenceResult != NULL");
        return OxaResult::Fail;
    }
    FrameStatisticInfo cadence;
    std::memcpy(&cadence, pCadenceResult->GetData(), sizeof(cadence));
    // A state outside 0..2 deinterlaces as 0 does: the field still becomes a frame.
    if (cadence.state != 1 && cadence.state != 2) {
        DP_RETURN_IF_FAILED(ExecuteDeint(pFrameContext));
        return OxaResult::Ok;
    }
    m_pLastDeinterlacer = nullptr;
    DP_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pCadenceReconstructFilter.Get()));
    return OxaResult::Ok;
}

OxaResult DeinterlacePipeline::ExecuteDeint(OxaPropertyStorage* pFrameContext) {
    oxa_int32 algorithm = DeinterlaceMethodBOB;
    DP_RETURN_IF_FAILED(GetProperty(PropertyAlgorithmType, &algorithm));
    OxaCircularBuffer* pHistory = GetFrameHistory(pFrameContext);
    if (!pHistory) return OxaResult::Fail;
    if (pHistory->GetCurrentSize() < RequiredHistory(algorithm)) algorithm = DeinterlaceMethodBOB;
    OxaFeature* pDeinterlacer = DeinterlacerFor(algorithm);
    if (pDeinterlacer != m_pLastDeinterlacer && pDeinterlacer) pDeinterlacer->Reset();
    m_pLastDeinterlacer = pDeinterlacer;
    OXA_CHECKED(kFacility, kFile, L"GetProcessor()->EnqueueFeature( m_pDeinterlaceFilters[algorithm].Get())",
                  GetProcessor()->EnqueueFeature(pDeinterlacer));
    return OxaResult::Ok;
}

}  // namespace oxa
