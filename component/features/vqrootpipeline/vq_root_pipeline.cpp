#include "features/vqrootpipeline/vq_root_pipeline.h"

#include <cstring>

#include "features/shared/frame_statistic_info.h"
#include "features/shared/frc_frame_pattern_info.h"
#include "oxa/features_factory.h"
#include "oxa/frame_meta.h"
#include "oxa/host_buffer.h"
#include "oxa/processor.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t* const kTraceFile = L"impl/components/VideoProcessor/features/vqrootpipeline/vqrootpipeline";
const wchar_t* const kFacility = L"VqRootPipeline";

// Switches declared here.
constexpr const wchar_t* VelmoVideoEnable = L"VelmoVideoEnable";
constexpr const wchar_t* TemporalDenoiseEnable = L"TemporalDenoiseEnable";
constexpr const wchar_t* DeblockingEnable = L"DeblockingEnable";
constexpr const wchar_t* MosquitoNoiseReductionEnable = L"MosquitoNoiseReductionEnable";
constexpr const wchar_t* FalseContoursRemovalEnable = L"FalseContoursRemovalEnable";
constexpr const wchar_t* EdgeEnhancementEnable = L"EdgeEnhancementEnable";
constexpr const wchar_t* DynamicContrastEnable = L"DynamicContrastEnable";

// Settings of the sub-features exported here.
constexpr const wchar_t* PulldownDetectionEnable = L"PulldownDetectionEnable";
constexpr const wchar_t* DeinterlacingMode = L"DeinterlacingMode";
constexpr const wchar_t* VelmoVideoStrength = L"VelmoVideoStrength";
constexpr const wchar_t* VelmoVideoDelay = L"VelmoVideoDelay";
constexpr const wchar_t* VelmoVideoZoom = L"VelmoVideoZoom";
constexpr const wchar_t* TemporalDenoiseStrength = L"TemporalDenoiseStrength";
constexpr const wchar_t* DeblockingStrength = L"DeblockingStrength";
constexpr const wchar_t* MosquitoNoiseReductionStrength = L"MosquitoNoiseReductionStrength";
constexpr const wchar_t* FalseContoursRemovalStrength = L"FalseContoursRemovalStrength";
constexpr const wchar_t* ColorVibranceEnable = L"ColorVibranceEnable";
constexpr const wchar_t* ColorVibranceStrength = L"ColorVibranceStrength";
constexpr const wchar_t* SkinToneCorrectionEnable = L"SkinToneCorrectionEnable";
constexpr const wchar_t* SkinToneCorrectionStrength = L"SkinToneCorrectionStrength";
constexpr const wchar_t* BrighterWhitesEnable = L"BrighterWhitesEnable";
constexpr const wchar_t* EdgeEnhancementStrength = L"EdgeEnhancementStrength";

OxaResult Traced(OxaResult result, oxa_uint32 line, const wchar_t* call) {
    if (result != OxaResult::Ok) OxaTraceResult(kTraceFile, line, kFacility, result, call);
    return result;
}

}  // namespace

OxaInterfacePtr<OxaFeature> VqRootPipeline::* const VqRootPipeline::kMembers[kMemberCount] = {
    &VqRootPipeline::m_pDeinterlacePipeline, &VqRootPipeline::m_pVelmoVideo2,
    &VqRootPipeline::m_pTemporalDenoise,     &VqRootPipeline::m_pDeblocking,
    &VqRootPipeline::m_pMosquitoNoiseReduction, &VqRootPipeline::m_pFalseContoursRemoval,
    &VqRootPipeline::m_pColorManagement,     &VqRootPipeline::m_pEdgeEnhancement,
    &VqRootPipeline::m_pDynamicContrast,     &VqRootPipeline::m_pFrcPipeline,
};

// Runs the call; a failure is traced with the call's text and returned.
#define VQ_RETURN_IF_FAILED(call)                                                       \
    do {                                                                                \
        const OxaResult vqResult = Traced((call), __LINE__, OXA_TEXT(call));            \
        if (vqResult != OxaResult::Ok) return vqResult;                                 \
    } while (0)

// Returns the result of a call that traces its own failures.
#define VQ_RETURN_IF_NOT_OK(expression)                   \
    do {                                                  \
        const OxaResult vqResult = (expression);          \
        if (vqResult != OxaResult::Ok) return vqResult;   \
    } while (0)

// Creates a sub-feature by its registration name into its member.
#define VQ_CREATE(Name, member) \
    VQ_RETURN_IF_NOT_OK(CreateSubFeature(OXA_FEATURE_ID(Name), member, __LINE__, \
        L"GetProcessor()->CreateFeature( OXA_FEATURE_ID( " OXA_TEXT(Name) L" ), &" OXA_TEXT(member) L" )"))

// Re-exports a setting of a sub-feature.
#define VQ_BIND(member, Property) VQ_RETURN_IF_FAILED(BindProperty( member.Get(), Property ))

OxaResult VqRootPipeline::CreateSubFeature(const char* id, OxaInterfacePtr<OxaFeature>& member, oxa_uint32 line,
                                           const wchar_t* call) {
    const OxaResult result = GetProcessor()->CreateFeature(id, &member);
    if (result == OxaResult::Ok) return result;
    OxaTraceResult(kTraceFile, line, kFacility, result, call);
    return result;
}

OxaResult VqRootPipeline::DeclareSwitch(const wchar_t* name, const wchar_t* description) {
    const OxaPropertyInfo info{name,           description,     OxaVariantType::Bool, OxaVariant(false),
                               OxaVariant(false), OxaVariant(true), 1,                    nullptr};
    return AddPropertyInfo(&info);
}

OxaResult VqRootPipeline::Init() {
    VQ_CREATE(DeinterlacePipeline, m_pDeinterlacePipeline);
    VQ_BIND(m_pDeinterlacePipeline, PulldownDetectionEnable);
    VQ_BIND(m_pDeinterlacePipeline, DeinterlacingMode);

    VQ_CREATE(VelmoVideo2, m_pVelmoVideo2);
    DeclareSwitch(VelmoVideoEnable, L"Velmo Video Enable");
    VQ_BIND(m_pVelmoVideo2, VelmoVideoStrength);
    VQ_BIND(m_pVelmoVideo2, VelmoVideoDelay);
    VQ_BIND(m_pVelmoVideo2, VelmoVideoZoom);

    VQ_CREATE(TemporalDenoise, m_pTemporalDenoise);
    DeclareSwitch(TemporalDenoiseEnable, L"Temporal Denoise Enable");
    VQ_BIND(m_pTemporalDenoise, TemporalDenoiseStrength);

    VQ_CREATE(Deblocking, m_pDeblocking);
    DeclareSwitch(DeblockingEnable, L"Deblocking Enable");
    VQ_BIND(m_pDeblocking, DeblockingStrength);

    VQ_CREATE(MosquitoNoiseReduction, m_pMosquitoNoiseReduction);
    DeclareSwitch(MosquitoNoiseReductionEnable, L"Mosquito Noise Reduction Enable");
    VQ_BIND(m_pMosquitoNoiseReduction, MosquitoNoiseReductionStrength);

    VQ_CREATE(FalseContoursRemoval, m_pFalseContoursRemoval);
    DeclareSwitch(FalseContoursRemovalEnable, L"False Contours Removal Enable");
    VQ_BIND(m_pFalseContoursRemoval, FalseContoursRemovalStrength);

    VQ_CREATE(ColorManagement, m_pColorManagement);
    VQ_BIND(m_pColorManagement, ColorVibranceEnable);
    VQ_BIND(m_pColorManagement, ColorVibranceStrength);
    VQ_BIND(m_pColorManagement, SkinToneCorrectionEnable);
    VQ_BIND(m_pColorManagement, SkinToneCorrectionStrength);
    VQ_BIND(m_pColorManagement, BrighterWhitesEnable);

    DeclareSwitch(EdgeEnhancementEnable, L"Edge Enhancement Enable");
    VQ_CREATE(EdgeEnhancement, m_pEdgeEnhancement);
    VQ_BIND(m_pEdgeEnhancement, EdgeEnhancementStrength);

    DeclareSwitch(DynamicContrastEnable, L"Dynamic Contrast Enable");
    VQ_CREATE(DynamicContrast, m_pDynamicContrast);

    VQ_CREATE(FrcPipeline, m_pFrcPipeline);
    return OxaResult::Ok;
}

OxaResult VqRootPipeline::Reset() {
    for (auto member : kMembers)
        if (!(this->*member).IsNull()) (this->*member)->Reset();
    return OxaResult::Ok;
}

OxaResult VqRootPipeline::Terminate() {
    for (auto member : kMembers) (this->*member).Release();
    return OxaResult::Ok;
}

OxaResult VqRootPipeline::SetPatternFromCadence(OxaPropertyStorage* pFrameContext) {
    OxaHostBuffer* cadence = GetHostBufferProperty(pFrameContext, kCadenceResultKey);
    if (!cadence || cadence->GetSize() < sizeof(FrameStatisticInfo)) return OxaResult::Ok;
    FrameStatisticInfo statistics;
    std::memcpy(&statistics, cadence->GetData(), sizeof(statistics));
    if (statistics.state != 1 && statistics.state != 2) return OxaResult::Ok;
    frcFramePatternInfo frcFramePatternInfo{};
    if (statistics.cadenceType == 1) {
        frcFramePatternInfo.entries[0] = 2;
    } else if (statistics.cadenceType == 2) {
        frcFramePatternInfo.entries[0] = 3;
        frcFramePatternInfo.entries[1] = 2;
    } else {
        return OxaResult::Ok;
    }
    frcFramePatternInfo.entries[kFrcPositionEntry] = statistics.phase;
    OxaInterfacePtr<OxaHostBuffer> pFrcFramePatternInfoBuffer;
    VQ_RETURN_IF_FAILED(OxaHostBuffer::Create( sizeof(frcFramePatternInfo), &pFrcFramePatternInfoBuffer ));
    std::memcpy(pFrcFramePatternInfoBuffer->GetData(), &frcFramePatternInfo, sizeof(frcFramePatternInfo));
    pFrameContext->SetProperty(kFrcFramePatternInfoKey, static_cast<OxaInterface*>(pFrcFramePatternInfoBuffer.Get()));
    return OxaResult::Ok;
}

OxaResult VqRootPipeline::Execute() {
    const OxaFrameMeta* pLastInputMeta = nullptr;
    VQ_RETURN_IF_FAILED(GetProcessor()->GetLastInputMeta(&pLastInputMeta));
    const bool interlaced = pLastInputMeta->type == OxaFrameType::InterlacedTopFieldFirst ||
                            pLastInputMeta->type == OxaFrameType::InterlacedBottomFieldFirst;
    if (interlaced)
        VQ_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pDeinterlacePipeline.Get()));

    OxaPropertyStorage* pFrameContext = nullptr;
    const OxaResult err = GetProcessor()->FlushQueue(&pFrameContext);
    if (err != OxaResult::Ok) {
        OxaTraceCondition(kTraceFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return err;
    }
    if (pFrameContext) VQ_RETURN_IF_NOT_OK(SetPatternFromCadence(pFrameContext));

    if (!pFrameContext || !pFrameContext->HasProperty(kFrcFramePatternInfoKey)) {
        m_pFrcPipeline->Reset();
        VQ_RETURN_IF_FAILED(ExecuteProgressive());
        return OxaResult::Ok;
    }
    OxaHostBuffer* pFrcFramePatternInfoBuffer = GetHostBufferProperty(pFrameContext, kFrcFramePatternInfoKey);
    if (!pFrcFramePatternInfoBuffer || pFrcFramePatternInfoBuffer->GetSize() < sizeof(frcFramePatternInfo)) {
        OxaTraceFailedCondition(kTraceFile, __LINE__, L"pFrcFramePatternInfoBuffer != NULL");
        return OxaResult::Fail;
    }
    frcFramePatternInfo pattern;
    std::memcpy(&pattern, pFrcFramePatternInfoBuffer->GetData(), sizeof(pattern));
    if (FrcStartsGroup(pattern)) VQ_RETURN_IF_FAILED(ExecuteProgressive());
    VQ_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pFrcPipeline.Get()));
    return OxaResult::Ok;
}

// Reads one switch and enqueues its feature when it is on.
#define VQ_ENQUEUE_IF(member, Switch, flag)                                        \
    do {                                                                           \
        bool flag = false;                                                         \
        VQ_RETURN_IF_FAILED(GetProperty(Switch, &flag ));                          \
        if (flag) VQ_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( member.Get())); \
    } while (0)

OxaResult VqRootPipeline::ExecuteProgressive() {
    VQ_ENQUEUE_IF(m_pTemporalDenoise, TemporalDenoiseEnable, enableTemporalDenoise);
    VQ_ENQUEUE_IF(m_pDeblocking, DeblockingEnable, enableDeblocking);
    VQ_ENQUEUE_IF(m_pMosquitoNoiseReduction, MosquitoNoiseReductionEnable, enableMosquitoNoiseReduction);
    VQ_ENQUEUE_IF(m_pFalseContoursRemoval, FalseContoursRemovalEnable, enableFalseContoursRemoval);
    bool enableColorVibrance = false;
    bool enableSkinToneCorrection = false;
    bool enableBrighterWhites = false;
    VQ_RETURN_IF_FAILED(GetProperty(ColorVibranceEnable, &enableColorVibrance ));
    VQ_RETURN_IF_FAILED(GetProperty(SkinToneCorrectionEnable, &enableSkinToneCorrection ));
    VQ_RETURN_IF_FAILED(GetProperty(BrighterWhitesEnable, &enableBrighterWhites ));
    if (enableColorVibrance || enableSkinToneCorrection || enableBrighterWhites)
        VQ_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pColorManagement.Get()));
    VQ_ENQUEUE_IF(m_pEdgeEnhancement, EdgeEnhancementEnable, enableEdgeEnhancement);
    VQ_ENQUEUE_IF(m_pDynamicContrast, DynamicContrastEnable, enableDynamicContrast);
    VQ_ENQUEUE_IF(m_pVelmoVideo2, VelmoVideoEnable, enableVelmoVideo);
    return OxaResult::Ok;
}

}  // namespace oxa
