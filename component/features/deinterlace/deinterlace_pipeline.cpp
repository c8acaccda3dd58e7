/*
 * Takes one field entry through the deinterlacing features. Execute enqueues the splitter and the
 * history queue and flushes, which yields the frame context that the later choices read. With
 * pulldown detection on, the cadence result then decides between reconstruction and ExecuteDeint;
 * with it off, ExecuteDeint runs directly. ExecuteDeint picks the feature by mode and history
 * length, and m_pLastDeinterlacer carries that pick over to the next entry. Init has to fill the
 * feature slots before Execute, and Terminate empties them.
 */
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
    // Auto, Bob and unknown modes get 0: no unsigned size is below that, so the length test in
    // ExecuteDeint leaves them as they are.
    switch (mode) {
        case DeinterlaceMethodDirectional: return 5;
        case DeinterlaceMethodMA2:
        case DeinterlaceMethodCAF7: return 4;
        case DeinterlaceMethodWeave: return 3;
        default: return 0;
    }
}

}  // namespace

DeinterlacePipeline::DeinterlacePipeline(const OxaPipelineParams* params) : OxaPipelineImpl(params) {
    // Without storage both properties stay undeclared.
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

OxaFeature* DeinterlacePipeline::DeinterlacerFor(oxa_int32 mode) const {
    // The bounds guard the array index: -1 and 6 both give Bob, while 5 is the last mode with a
    // slot.
    if (mode < 0 || mode >= static_cast<oxa_int32>(kMethodCount))
        return m_pDeinterlaceFilters[DeinterlaceMethodBOB].Get();
    return m_pDeinterlaceFilters[mode].Get();
}

OxaResult DeinterlacePipeline::Init() {
    OXA_CREATE_FEATURE(SubfieldSplitter, m_pSubfieldSplitterFilter);
    OXA_CREATE_FEATURE(HistoryQueue, m_pHistoryQueueFilter);
    OXA_CREATE_FEATURE(DeinterlaceWeave, m_pDeinterlaceFilters[DeinterlaceMethodWeave]);
    OXA_CREATE_FEATURE(DeinterlaceBob, m_pDeinterlaceFilters[DeinterlaceMethodBOB]);
    OXA_CREATE_FEATURE(DeinterlaceMA2, m_pDeinterlaceFilters[DeinterlaceMethodMA2]);
    OXA_CREATE_FEATURE(DeinterlaceCAF7, m_pDeinterlaceFilters[DeinterlaceMethodCAF7]);
    OXA_CREATE_FEATURE(DeinterlaceDirectional, m_pDeinterlaceFilters[DeinterlaceMethodDirectional]);
    OXA_CREATE_FEATURE(CadenceDetect, m_pCadenceDetectFilter);
    OXA_CREATE_FEATURE(CadenceReconstruct, m_pCadenceReconstructFilter);
    OXA_CREATE_FEATURE(TemporalDenoise, m_pTemporalDenoiseFilter);
    // Has to follow the line that creates Bob, or Auto would copy an empty slot. Both slots then
    // hold one feature, so switching between Auto and Bob does not count as a change of
    // deinterlacer and causes no Reset.
    m_pDeinterlaceFilters[DeinterlaceMethodAuto] = m_pDeinterlaceFilters[DeinterlaceMethodBOB];
    return OxaResult::Ok;
}

OxaResult DeinterlacePipeline::Reset() {
    // The list starts at slot 1 because slot 0 holds Bob again, which would otherwise be reset
    // twice.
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
    // Cleared before the releases because it is a plain pointer that keeps no feature alive.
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
    OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pSubfieldSplitterFilter.Get()));
    OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pHistoryQueueFilter.Get()));
    bool pullDownDetection = false;
    OXA_RETURN_IF_FAILED(GetProperty(PropertyPulldownDetectionEnable, &pullDownDetection));
    OxaPropertyStorage* pFrameContext = nullptr;
    // The context comes from this flush, so the history and the chosen mode's field count can be
    // checked only after it.
    OXA_RETURN_IF_FAILED(GetProcessor()->FlushQueue(&pFrameContext));
    if (pullDownDetection) {
        OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pCadenceDetectFilter.Get()));
        OXA_RETURN_IF_FAILED(GetProcessor()->FlushQueue(&pFrameContext));
        return ExecuteCadence(pFrameContext);
    }
    OXA_RETURN_IF_FAILED(ExecuteDeint(pFrameContext));
    return OxaResult::Ok;
}

OxaResult DeinterlacePipeline::ExecuteCadence(OxaPropertyStorage* pFrameContext) {
    OxaHostBuffer* pCadenceResult = GetHostBufferProperty(pFrameContext, kCadenceResultKey);
    // The size test keeps the copy below inside the buffer; a larger buffer passes, and just its
    // first bytes are used.
    if (!pCadenceResult || pCadenceResult->GetSize() < sizeof(FrameStatisticInfo)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pCadenceResult != NULL");
        return OxaResult::Fail;
    }
    FrameStatisticInfo cadence;
    std::memcpy(&cadence, pCadenceResult->GetData(), sizeof(cadence));
    // A state outside 0..2 deinterlaces as 0 does: the field still becomes a frame.
    if (cadence.state != 1 && cadence.state != 2) {
        OXA_RETURN_IF_FAILED(ExecuteDeint(pFrameContext));
        return OxaResult::Ok;
    }
    // Reconstruction interrupts the deinterlacer's run of fields. Forgetting the last one makes
    // the next deinterlacer Reset before it starts, even if it is the same feature as before.
    m_pLastDeinterlacer = nullptr;
    OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pCadenceReconstructFilter.Get()));
    return OxaResult::Ok;
}

OxaResult DeinterlacePipeline::ExecuteDeint(OxaPropertyStorage* pFrameContext) {
    oxa_int32 algorithm = DeinterlaceMethodBOB;
    OXA_RETURN_IF_FAILED(GetProperty(PropertyAlgorithmType, &algorithm));
    OxaCircularBuffer* pHistory = GetFrameHistory(pFrameContext);
    if (!pHistory) return OxaResult::Fail;
    // With mode 3 and three fields, 3 < 4 picks Bob. Just the local value changes; the property
    // keeps mode 3, so an entry with four fields runs MA2.
    if (pHistory->GetCurrentSize() < RequiredHistory(algorithm)) algorithm = DeinterlaceMethodBOB;
    OxaFeature* pDeinterlacer = DeinterlacerFor(algorithm);
    // Compares the feature that really runs, after the fallback: when MA2 takes over from Bob in
    // that example, the pointers differ and MA2 is Reset before it is enqueued.
    if (pDeinterlacer != m_pLastDeinterlacer && pDeinterlacer) pDeinterlacer->Reset();
    m_pLastDeinterlacer = pDeinterlacer;
    OXA_CHECKED(L"GetProcessor()->EnqueueFeature( m_pDeinterlaceFilters[algorithm].Get())",
                  GetProcessor()->EnqueueFeature(pDeinterlacer));
    return OxaResult::Ok;
}

}  // namespace oxa
