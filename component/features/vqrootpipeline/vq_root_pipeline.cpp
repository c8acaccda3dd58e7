/*
 * Builds the chain of video sub-features and decides for each Execute call which of them are
 * queued. Init creates them, declares on/off switches and binds their settings to this object, so
 * it must succeed before Execute runs. Execute queues the deinterlacer for interlaced input and
 * flushes the queue, since the resulting frame context decides the rest. Without a frame pattern,
 * the FRC stage is reset and ExecuteProgressive queues the enabled enhancements. With one, the
 * enhancements are queued just for frames that start a group, and the FRC stage follows on each
 * call.
 */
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

const wchar_t* const kFile = L"impl/components/VideoProcessor/features/vqrootpipeline/vqrootpipeline";
const wchar_t* const kFacility = L"VqRootPipeline";

// Switches declared here.
constexpr const wchar_t* VelmoVideoEnable = L"VelmoVideoEnable";
// Init declares each switch under its constant and ExecuteProgressive reads it through the same
// one, which keeps the two in step.
constexpr const wchar_t* TemporalDenoiseEnable = L"TemporalDenoiseEnable";
constexpr const wchar_t* DeblockingEnable = L"DeblockingEnable";
constexpr const wchar_t* MosquitoNoiseReductionEnable = L"MosquitoNoiseReductionEnable";
constexpr const wchar_t* FalseContoursRemovalEnable = L"FalseContoursRemovalEnable";
constexpr const wchar_t* EdgeEnhancementEnable = L"EdgeEnhancementEnable";
constexpr const wchar_t* DynamicContrastEnable = L"DynamicContrastEnable";

// Settings of the sub-features exported here.
constexpr const wchar_t* PulldownDetectionEnable = L"PulldownDetectionEnable";
// These names have to be spelled as the sub-features declare them, because Init binds by name;
// VelmoVideo2Filter, for instance, declares the three VelmoVideo settings.
constexpr const wchar_t* DeinterlacingMode = L"DeinterlacingMode";
constexpr const wchar_t* VelmoVideoStrength = L"VelmoVideoStrength";
constexpr const wchar_t* VelmoVideoDelay = L"VelmoVideoDelay";
constexpr const wchar_t* VelmoVideoZoom = L"VelmoVideoZoom";
constexpr const wchar_t* TemporalDenoiseStrength = L"TemporalDenoiseStrength";
constexpr const wchar_t* DeblockingStrength = L"DeblockingStrength";
constexpr const wchar_t* MosquitoNoiseReductionStrength = L"MosquitoNoiseReductionStrength";
constexpr const wchar_t* FalseContoursRemovalStrength = L"FalseContoursRemovalStrength";
// The enable flags of colour management belong to the sub-feature and are not declared as switches
// here. ExecuteProgressive can still read them from this object because Init binds them.
constexpr const wchar_t* ColorVibranceEnable = L"ColorVibranceEnable";
constexpr const wchar_t* ColorVibranceStrength = L"ColorVibranceStrength";
constexpr const wchar_t* SkinToneCorrectionEnable = L"SkinToneCorrectionEnable";
constexpr const wchar_t* SkinToneCorrectionStrength = L"SkinToneCorrectionStrength";
constexpr const wchar_t* BrighterWhitesEnable = L"BrighterWhitesEnable";
constexpr const wchar_t* EdgeEnhancementStrength = L"EdgeEnhancementStrength";

}  // namespace

// Pointers to members let Reset and Terminate walk all sub-features in a loop. A new sub-feature
// must be added here and counted in kMemberCount, or neither loop reaches it; a count larger than
// the list would leave null member pointers. The order is not the processing order: m_pVelmoVideo2
// stands second but is queued last.
OxaInterfacePtr<OxaFeature> VqRootPipeline::* const VqRootPipeline::kMembers[kMemberCount] = {
    &VqRootPipeline::m_pDeinterlacePipeline, &VqRootPipeline::m_pVelmoVideo2,
    &VqRootPipeline::m_pTemporalDenoise,     &VqRootPipeline::m_pDeblocking,
    &VqRootPipeline::m_pMosquitoNoiseReduction, &VqRootPipeline::m_pFalseContoursRemoval,
    &VqRootPipeline::m_pColorManagement,     &VqRootPipeline::m_pEdgeEnhancement,
    &VqRootPipeline::m_pDynamicContrast,     &VqRootPipeline::m_pFrcPipeline,
};

// The default is false, so a switched feature stays out of the chain until the application turns
// it on.
OxaResult VqRootPipeline::DeclareSwitch(const wchar_t* name, const wchar_t* description) {
    const OxaPropertyInfo info{name,           description,     OxaVariantType::Bool, OxaVariant(false),
                               OxaVariant(false), OxaVariant(true), 1,                    nullptr};
    return AddPropertyInfo(&info);
}

OxaResult VqRootPipeline::Init() {
    // Creation comes before binding because BindProperty needs the object. This feature has no
    // switch, as the frame type alone decides whether it is queued.
    OXA_CREATE_FEATURE(DeinterlacePipeline, m_pDeinterlacePipeline);
    OXA_RETURN_IF_FAILED(BindProperty( m_pDeinterlacePipeline.Get(), PulldownDetectionEnable ));
    OXA_RETURN_IF_FAILED(BindProperty( m_pDeinterlacePipeline.Get(), DeinterlacingMode ));

    OXA_CREATE_FEATURE(VelmoVideo2, m_pVelmoVideo2);
    DeclareSwitch(VelmoVideoEnable, L"Velmo Video Enable");
    OXA_RETURN_IF_FAILED(BindProperty( m_pVelmoVideo2.Get(), VelmoVideoStrength ));
    OXA_RETURN_IF_FAILED(BindProperty( m_pVelmoVideo2.Get(), VelmoVideoDelay ));
    OXA_RETURN_IF_FAILED(BindProperty( m_pVelmoVideo2.Get(), VelmoVideoZoom ));

    OXA_CREATE_FEATURE(TemporalDenoise, m_pTemporalDenoise);
    DeclareSwitch(TemporalDenoiseEnable, L"Temporal Denoise Enable");
    OXA_RETURN_IF_FAILED(BindProperty( m_pTemporalDenoise.Get(), TemporalDenoiseStrength ));

    OXA_CREATE_FEATURE(Deblocking, m_pDeblocking);
    DeclareSwitch(DeblockingEnable, L"Deblocking Enable");
    OXA_RETURN_IF_FAILED(BindProperty( m_pDeblocking.Get(), DeblockingStrength ));

    OXA_CREATE_FEATURE(MosquitoNoiseReduction, m_pMosquitoNoiseReduction);
    DeclareSwitch(MosquitoNoiseReductionEnable, L"Mosquito Noise Reduction Enable");
    OXA_RETURN_IF_FAILED(BindProperty( m_pMosquitoNoiseReduction.Get(), MosquitoNoiseReductionStrength ));

    OXA_CREATE_FEATURE(FalseContoursRemoval, m_pFalseContoursRemoval);
    DeclareSwitch(FalseContoursRemovalEnable, L"False Contours Removal Enable");
    OXA_RETURN_IF_FAILED(BindProperty( m_pFalseContoursRemoval.Get(), FalseContoursRemovalStrength ));

    // No switch is declared for this one; any of its three bound enable flags brings it into the
    // chain.
    OXA_CREATE_FEATURE(ColorManagement, m_pColorManagement);
    OXA_RETURN_IF_FAILED(BindProperty( m_pColorManagement.Get(), ColorVibranceEnable ));
    OXA_RETURN_IF_FAILED(BindProperty( m_pColorManagement.Get(), ColorVibranceStrength ));
    OXA_RETURN_IF_FAILED(BindProperty( m_pColorManagement.Get(), SkinToneCorrectionEnable ));
    OXA_RETURN_IF_FAILED(BindProperty( m_pColorManagement.Get(), SkinToneCorrectionStrength ));
    OXA_RETURN_IF_FAILED(BindProperty( m_pColorManagement.Get(), BrighterWhitesEnable ));

    DeclareSwitch(EdgeEnhancementEnable, L"Edge Enhancement Enable");
    OXA_CREATE_FEATURE(EdgeEnhancement, m_pEdgeEnhancement);
    OXA_RETURN_IF_FAILED(BindProperty( m_pEdgeEnhancement.Get(), EdgeEnhancementStrength ));

    DeclareSwitch(DynamicContrastEnable, L"Dynamic Contrast Enable");
    OXA_CREATE_FEATURE(DynamicContrast, m_pDynamicContrast);

    // Has neither a switch nor bound settings: the frame pattern found in Execute decides whether
    // it is queued.
    OXA_CREATE_FEATURE(FrcPipeline, m_pFrcPipeline);
    return OxaResult::Ok;
}

OxaResult VqRootPipeline::Reset() {
    // Members can be null when Init stopped early or Terminate has run, hence the check.
    for (auto member : kMembers)
        if (!(this->*member).IsNull()) (this->*member)->Reset();
    return OxaResult::Ok;
}

OxaResult VqRootPipeline::Terminate() {
    // Execute uses m_pFrcPipeline without testing it, so Init has to fill the members again before
    // another Execute.
    for (auto member : kMembers) (this->*member).Release();
    return OxaResult::Ok;
}

// Translates cadence statistics into the pattern that Execute looks for. Absent, undersized or
// unrecognised statistics are no error: the function returns Ok and adds no pattern.
OxaResult VqRootPipeline::SetPatternFromCadence(OxaPropertyStorage* pFrameContext) {
    OxaHostBuffer* cadence = GetHostBufferProperty(pFrameContext, kCadenceResultKey);
    if (!cadence || cadence->GetSize() < sizeof(FrameStatisticInfo)) return OxaResult::Ok;
    FrameStatisticInfo statistics;
    // The buffer is raw bytes, so the struct is copied out rather than accessed through a cast
    // pointer, which avoids alignment trouble. The size test above keeps the read inside the
    // buffer.
    std::memcpy(&statistics, cadence->GetData(), sizeof(statistics));
    if (statistics.state != 1 && statistics.state != 2) return OxaResult::Ok;
    // The variable hides the type of the same name, so the sizeof expressions below measure the
    // variable. The braces initialise the whole struct, so entries not assigned below hold no
    // leftover stack data.
    frcFramePatternInfo frcFramePatternInfo{};
    if (statistics.cadenceType == 1) {
        frcFramePatternInfo.entries[0] = 2;
    } else if (statistics.cadenceType == 2) {
        frcFramePatternInfo.entries[0] = 3;
        frcFramePatternInfo.entries[1] = 2;
    } else {
        return OxaResult::Ok;
    }
    // For example, cadenceType 2 with phase 4 gives 3 and 2 in the first two entries and 4 at
    // kFrcPositionEntry.
    frcFramePatternInfo.entries[kFrcPositionEntry] = statistics.phase;
    OxaInterfacePtr<OxaHostBuffer> pFrcFramePatternInfoBuffer;
    OXA_RETURN_IF_FAILED(OxaHostBuffer::Create( sizeof(frcFramePatternInfo), &pFrcFramePatternInfoBuffer ));
    std::memcpy(pFrcFramePatternInfoBuffer->GetData(), &frcFramePatternInfo, sizeof(frcFramePatternInfo));
    // Stored as a plain interface pointer; Execute fetches it under the same key as a host buffer.
    pFrameContext->SetProperty(kFrcFramePatternInfoKey, static_cast<OxaInterface*>(pFrcFramePatternInfoBuffer.Get()));
    return OxaResult::Ok;
}

OxaResult VqRootPipeline::Execute() {
    const OxaFrameMeta* pLastInputMeta = nullptr;
    OXA_RETURN_IF_FAILED(GetProcessor()->GetLastInputMeta(&pLastInputMeta));
    // Both field orders count as interlaced; any other type skips the deinterlacer.
    const bool interlaced = pLastInputMeta->type == OxaFrameType::InterlacedTopFieldFirst ||
                            pLastInputMeta->type == OxaFrameType::InterlacedBottomFieldFirst;
    if (interlaced)
        OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pDeinterlacePipeline.Get()));

    OxaPropertyStorage* pFrameContext = nullptr;
    // The flush must precede the pattern checks, which read the context it hands back. That
    // context can be null even on success, so both checks below allow for it.
    const OxaResult err = GetProcessor()->FlushQueue(&pFrameContext);
    if (err != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return err;
    }
    if (pFrameContext) {
        const OxaResult pattern = SetPatternFromCadence(pFrameContext);
        if (pattern != OxaResult::Ok) return pattern;
    }

    // Asks the context itself, because SetPatternFromCadence also returns Ok when it adds nothing.
    // A pattern that was already in the context counts too.
    if (!pFrameContext || !pFrameContext->HasProperty(kFrcFramePatternInfoKey)) {
        // Drops the FRC state so that a later pattern does not continue from frames before the
        // gap.
        m_pFrcPipeline->Reset();
        OXA_RETURN_IF_FAILED(ExecuteProgressive());
        return OxaResult::Ok;
    }
    OxaHostBuffer* pFrcFramePatternInfoBuffer = GetHostBufferProperty(pFrameContext, kFrcFramePatternInfoKey);
    // A missing pattern is normal, but one that is present and unusable is an error, so this fails
    // instead of falling back to the progressive path.
    if (!pFrcFramePatternInfoBuffer || pFrcFramePatternInfoBuffer->GetSize() < sizeof(frcFramePatternInfo)) {
        OxaTraceFailedCondition(kFile, __LINE__, L"pFrcFramePatternInfoBuffer != NULL");
        return OxaResult::Fail;
    }
    frcFramePatternInfo pattern;
    std::memcpy(&pattern, pFrcFramePatternInfoBuffer->GetData(), sizeof(pattern));
    // Queued ahead of the FRC stage, so the enhancements run before it. Frames inside a group skip
    // them.
    if (FrcStartsGroup(pattern)) OXA_RETURN_IF_FAILED(ExecuteProgressive());
    OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pFrcPipeline.Get()));
    return OxaResult::Ok;
}

// Queues the enabled enhancements in processing order. The switches are read on each call, so a
// change takes effect with the next one. With everything off nothing is queued and the result is
// still Ok; on a failure, features queued earlier in the call stay queued.
OxaResult VqRootPipeline::ExecuteProgressive() {
    bool enableTemporalDenoise = false;
    OXA_RETURN_IF_FAILED(GetProperty(TemporalDenoiseEnable, &enableTemporalDenoise ));
    // The denoiser blends with its own previous output. Under a frame pattern it is reached just
    // for group starts, so that output comes from an earlier group start rather than from the
    // preceding input frame.
    if (enableTemporalDenoise) OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pTemporalDenoise.Get()));
    bool enableDeblocking = false;
    OXA_RETURN_IF_FAILED(GetProperty(DeblockingEnable, &enableDeblocking ));
    if (enableDeblocking) OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pDeblocking.Get()));
    bool enableMosquitoNoiseReduction = false;
    OXA_RETURN_IF_FAILED(GetProperty(MosquitoNoiseReductionEnable, &enableMosquitoNoiseReduction ));
    if (enableMosquitoNoiseReduction)
        OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pMosquitoNoiseReduction.Get()));
    bool enableFalseContoursRemoval = false;
    OXA_RETURN_IF_FAILED(GetProperty(FalseContoursRemovalEnable, &enableFalseContoursRemoval ));
    if (enableFalseContoursRemoval)
        OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pFalseContoursRemoval.Get()));
    bool enableColorVibrance = false;
    bool enableSkinToneCorrection = false;
    bool enableBrighterWhites = false;
    OXA_RETURN_IF_FAILED(GetProperty(ColorVibranceEnable, &enableColorVibrance ));
    OXA_RETURN_IF_FAILED(GetProperty(SkinToneCorrectionEnable, &enableSkinToneCorrection ));
    OXA_RETURN_IF_FAILED(GetProperty(BrighterWhitesEnable, &enableBrighterWhites ));
    // One feature serves all three settings, so it is queued once even when all are on, and left
    // out only when all are off.
    if (enableColorVibrance || enableSkinToneCorrection || enableBrighterWhites)
        OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pColorManagement.Get()));
    bool enableEdgeEnhancement = false;
    OXA_RETURN_IF_FAILED(GetProperty(EdgeEnhancementEnable, &enableEdgeEnhancement ));
    // Sharpening follows the noise, block and contour removal, as it would otherwise strengthen
    // those artefacts.
    if (enableEdgeEnhancement) OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pEdgeEnhancement.Get()));
    bool enableDynamicContrast = false;
    OXA_RETURN_IF_FAILED(GetProperty(DynamicContrastEnable, &enableDynamicContrast ));
    if (enableDynamicContrast) OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pDynamicContrast.Get()));
    bool enableVelmoVideo = false;
    OXA_RETURN_IF_FAILED(GetProperty(VelmoVideoEnable, &enableVelmoVideo ));
    // Comes last, so it receives the picture after all other enabled enhancements.
    if (enableVelmoVideo) OXA_RETURN_IF_FAILED(GetProcessor()->EnqueueFeature( m_pVelmoVideo2.Get()));
    return OxaResult::Ok;
}

}  // namespace oxa
