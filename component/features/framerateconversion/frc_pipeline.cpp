/*
 * Runs one output of the frame-rate converter by setting properties on six sub-features and
 * enqueuing them. Init creates the sub-features and must succeed before Execute. Execute reads the
 * parameters, flushes the queue to obtain the frame context, copies the pattern record out of it
 * and chooses between pass-through and interpolation. Three fields carry state from one output to
 * the next: whether the last one was a reference, its coefficient, and whether coefficients are
 * being delayed. Reset clears them together with the sub-features.
 */
#include "features/framerateconversion/frc_pipeline.h"

#include <cstring>

#include "features/framerateconversion/frc_compensator_params.h"
#include "features/framerateconversion/frc_pattern.h"
#include "oxa/features_factory.h"
#include "oxa/host_buffer.h"
#include "oxa/processor.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"FRCVIPIPELINE";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/framerateconversion/frcpipeline";

const wchar_t kStrength[] = L"FRC_Strength";
const wchar_t kEnable[] = L"FRC_Enable";
const wchar_t kPreset[] = L"FRC_Preset";
const wchar_t kDrawRect[] = L"FRC_Draw_Interpolation_Rect";
const wchar_t kDrawFallback[] = L"FRC_Draw_Fallback";
// Set on the detector, the scaler and both estimators for each converted output, so that they can
// stay in the queue on outputs where their earlier result still holds.
const wchar_t kExecutionFlag[] = L"FilterExecutionFlag";

// FilterExecutionFlag: compute anew, or publish the previous result again.
oxa_int32 ExecutionFlag(bool perform) { return perform ? 0 : 1; }

}  // namespace

FrcViPipeline::FrcViPipeline(const OxaPipelineParams* params) : OxaPipelineImpl(params) {
    if (!GetStorage()) return;
    // The first value of each row agrees with the matching member's initialiser in the header, for
    // example 100 for the strength; keep the two in step.
    const OxaPropertyInfo infos[] = {
        {kStrength, kStrength, OxaVariantType::Int32, OxaVariant(oxa_int32{100}), OxaVariant(oxa_int32{1}),
         OxaVariant(oxa_int32{100}), 1, nullptr},
        {kEnable, kEnable, OxaVariantType::Bool, OxaVariant(true), OxaVariant(false), OxaVariant(true), 1, nullptr},
        {kPreset, kPreset, OxaVariantType::Int32, OxaVariant(oxa_int32{1}), OxaVariant(oxa_int32{0}),
         OxaVariant(oxa_int32{1}), 1, nullptr},
        {kDrawRect, kDrawRect, OxaVariantType::Bool, OxaVariant(false), OxaVariant(false), OxaVariant(true), 1,
         nullptr},
        {kDrawFallback, kDrawFallback, OxaVariantType::Bool, OxaVariant(false), OxaVariant(false), OxaVariant(true), 1,
         nullptr},
    };
    for (const OxaPropertyInfo& info : infos) AddPropertyInfo(&info);
}

// The order here is the order of execution, and Execute relies on the indices: 4 is the queue and
// 5 the compensator. The pointers are borrowed, so the array must not outlive the members.
std::array<OxaFeature*, 6> FrcViPipeline::Members() const {
    return {m_pSceneChangeDetector.Get(),      m_pPyramidScaler.Get(), m_pMotionEstimationForward.Get(),
            m_pMotionEstimationBackward.Get(), m_pFRCQueue.Get(),      m_pFRCCompensator.Get()};
}

bool FrcViPipeline::AllCreated() const {
    for (OxaFeature* feature : Members())
        if (!feature) return false;
    return true;
}

OxaResult FrcViPipeline::Init() {
    const struct {
        const char* name;
        OxaFeature** member;  // taking the address releases the previous reference
    } created[] = {{OXA_FEATURE_ID(PyramidScaler), &m_pPyramidScaler},
                   {OXA_FEATURE_ID(SceneChangeDetector), &m_pSceneChangeDetector},
                   {OXA_FEATURE_ID(MotionEstimationVI), &m_pMotionEstimationForward},
                   {OXA_FEATURE_ID(MotionEstimationVI), &m_pMotionEstimationBackward},
                   {OXA_FEATURE_ID(FrcFrameQueueFilter), &m_pFRCQueue},
                   {OXA_FEATURE_ID(FrcVICompensatorHi), &m_pFRCCompensator}};
    // The results of CreateFeature are not looked at here; a feature that could not be made shows
    // up as a null member in the check that follows.
    for (const auto& c : created) GetProcessor()->CreateFeature(c.name, c.member);
    if (!AllCreated()) {
        OxaTraceCondition(kFile, __LINE__, kFacility,
                          L"!m_pFRCQueue.IsNull() && !m_pPyramidScaler.IsNull() && !m_pFRCCompensator.IsNull() && "
                          L"!m_pSceneChangeDetector.IsNull() && !m_pMotionEstimationForward.IsNull() && "
                          L"!m_pMotionEstimationBackward.IsNull()");
        return OxaResult::Fail;
    }
    // Both estimators are the same feature; this property alone makes one forward (0) and the
    // other backward (1).
    m_pMotionEstimationForward->SetProperty(L"MotionEstimationDirection", oxa_int32{0});
    m_pMotionEstimationBackward->SetProperty(L"MotionEstimationDirection", oxa_int32{1});
    // The scaler and both estimators take their level count from the same constant, so the pyramid
    // that is built and the pyramid that is searched agree.
    m_pPyramidScaler->SetProperty(L"PyramidScaleLevels", kFrcPyramidLevels);
    m_pMotionEstimationForward->SetProperty(L"PyramidScaleLevels", static_cast<oxa_int32>(kFrcPyramidLevels));
    m_pMotionEstimationBackward->SetProperty(L"PyramidScaleLevels", static_cast<oxa_int32>(kFrcPyramidLevels));
    m_prevIsReference = false;
    m_isCoefficientDelayed = false;
    m_prevCoefficient = 0.0f;
    if (!AllCreated()) {
        OxaTraceCondition(kFile, __LINE__, kFacility,
                          L"err == OxaResult::Ok && !m_pMotionEstimationForward.IsNull() && "
                          L"!m_pMotionEstimationBackward.IsNull() && !m_pPyramidScaler.IsNull() && "
                          L"!m_pSceneChangeDetector.IsNull() && !m_pFRCQueue.IsNull() && !m_pFRCCompensator.IsNull()");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult FrcViPipeline::Reset() {
    // Null members are skipped, so Reset also works before Init and after Terminate.
    for (OxaFeature* feature : Members())
        if (feature) feature->Reset();
    m_prevIsReference = false;
    // Execute can only set this flag, so without clearing it here a new stream would inherit the
    // delay of the old one.
    m_isCoefficientDelayed = false;
    m_prevCoefficient = 0.0f;
    return OxaResult::Ok;
}

OxaResult FrcViPipeline::Terminate() {
    m_pSceneChangeDetector.Release();
    m_pPyramidScaler.Release();
    m_pMotionEstimationForward.Release();
    m_pMotionEstimationBackward.Release();
    m_pFRCQueue.Release();
    m_pFRCCompensator.Release();
    return OxaResult::Ok;
}

// Runs at the start of each Execute, so a changed property takes effect with the next output.
OxaResult FrcViPipeline::ReadParams() {
    OXA_CHECKED(L"GetProperty( OXA_PROPERTY_ID(\"FRC_Strength\"), &m_frcStrenght)",
                GetProperty(kStrength, &m_frcStrenght));
    OXA_CHECKED(L"GetProperty( OXA_PROPERTY_ID(\"FRC_Enable\"), &m_isFrcEnabled)",
                GetProperty(kEnable, &m_isFrcEnabled));
    OXA_CHECKED(L"GetProperty( OXA_PROPERTY_ID(\"FRC_Preset\"), &m_preset)",
                GetProperty(kPreset, &m_preset));
    OXA_CHECKED(L"GetProperty( OXA_PROPERTY_ID(\"FRC_Draw_Interpolation_Rect\"), &m_drawFrcInterpolatingRect)",
                GetProperty(kDrawRect, &m_drawFrcInterpolatingRect));
    OXA_CHECKED(L"GetProperty( OXA_PROPERTY_ID(\"FRC_Draw_Fallback\"), &m_drawFallbackResult)",
                GetProperty(kDrawFallback, &m_drawFallbackResult));
    return OxaResult::Ok;
}

// Every way the record can be absent or unusable gives Fail, and out is written only once all
// checks have passed. A larger buffer is accepted and its surplus ignored.
OxaResult FrcViPipeline::GetFramePatternInfo(OxaPropertyStorage* pContext, frcFramePatternInfo& out) {
    if (!pContext || !pContext->HasProperty(kFrcFramePatternInfoKey)) return OxaResult::Fail;
    OxaVariant value;
    if (pContext->GetPropertyVariant(kFrcFramePatternInfoKey, &value) != OxaResult::Ok) return OxaResult::Fail;
    OxaInterface* object = nullptr;
    if (!value.Read(&object)) return OxaResult::Fail;
    OxaHostBuffer* buffer = QueryHostBufferInterface(object);
    // A shorter record would be read past its end.
    if (!buffer || !buffer->GetData() || buffer->GetSize() < sizeof(out)) return OxaResult::Fail;
    // A copy leaves the caller independent of the buffer's lifetime and alignment.
    std::memcpy(&out, buffer->GetData(), sizeof(out));
    return OxaResult::Ok;
}

OxaResult FrcViPipeline::Execute() {
    OxaResult err = ReadParams();
    OxaPropertyStorage* pContext = nullptr;
    // The pattern record lives in the context that this call hands back, so it cannot be read any
    // earlier.
    if (err == OxaResult::Ok) err = GetProcessor()->FlushQueue(&pContext);
    frcFramePatternInfo pattern;
    if (err == OxaResult::Ok) err = GetFramePatternInfo(pContext, pattern);
    if (err != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return err;
    }
    OxaFeature* const compensator = m_pFRCCompensator.Get();
    OxaFeature* const queue = m_pFRCQueue.Get();
    const FrcPatternSummary summary = SummarizeFrcPattern(pattern);
    const std::array<OxaFeature*, 6> members = Members();
    // Without conversion only the queue and the compensator run.
    oxa_uint32 first = 0;
    if (!FrcNeedsConversion(pattern, summary)) {
        compensator->SetProperty(L"MakeInterpolation", false);
        // Each passed-through picture is marked as a reference for the queue. The state carried
        // between outputs is left as it was on this path.
        queue->SetProperty(L"ReferenceFrame", true);
        // Index of the queue in Members(); the detector, scaler and estimators before it are
        // skipped.
        first = 4;
    } else {
        const bool uniform = FrcIsUniform(pattern, summary);
        const bool isReference = FrcStartsGroup(pattern);
        // Has to be read before the next line overwrites it with the current output's answer.
        const bool wasReference = m_prevIsReference;
        m_prevIsReference = isReference;
        const oxa_float coefficient =
            pattern.entries[kFrcPositionEntry] == 0 ? 0.0f : FrcInterpolationCoefficient(pattern, uniform);
        // Once set, this stays set until Init or Reset. It takes a reference whose coefficient is
        // not 0, which a uniform pattern can give: in {3, 2} the second group starts at position 4
        // with 0.2. In a pattern that is not uniform, a group's first output has coefficient 0.
        m_isCoefficientDelayed = m_isCoefficientDelayed || (isReference && coefficient != 0.0f);
        // While delayed, each output uses the coefficient of the one before it. For {3, 2} from a
        // fresh start, with position 4 as the reference that sets the flag, the values passed are
        // 0, 0.4, 0.8, 0.8, 0.2, and then 0.6 at the start of the next cycle.
        const oxa_float passed = m_isCoefficientDelayed ? m_prevCoefficient : coefficient;
        const bool preReference = m_isCoefficientDelayed && isReference;
        // Stored only after passed has been taken, and holds the undelayed value.
        m_prevCoefficient = coefficient;

        compensator->SetProperty(L"MakeInterpolation", true);
        compensator->SetProperty(L"InterpolationCoeficient", passed);
        compensator->SetProperty(L"MakeReferenceProc", isReference);
        // The fallback runs on the output after a reference, the same one on which the backward
        // estimator computes anew.
        compensator->SetProperty(L"MakeFallbackProcessing", wasReference);
        compensator->SetProperty(L"PreReferenceCompensation", preReference);
        compensator->SetProperty(L"FrcStrength", m_frcStrenght);
        compensator->SetProperty(L"DrawDebugRect", m_drawFrcInterpolatingRect);
        compensator->SetProperty(L"DrawFallbackResult", m_drawFallbackResult);
        queue->SetProperty(L"ReferenceFrame", isReference);
        m_pMotionEstimationForward->SetProperty(kExecutionFlag, ExecutionFlag(isReference));
        // The forward search runs on the reference and the backward search one output later. With
        // references at outputs 1 and 4, forward runs at 1 and 4 and backward at 2 and 5. Patterns
        // with a group of 1 never get here, so each group has that second output.
        m_pMotionEstimationBackward->SetProperty(kExecutionFlag, ExecutionFlag(wasReference));
        m_pPyramidScaler->SetProperty(kExecutionFlag, ExecutionFlag(isReference));
        m_pSceneChangeDetector->SetProperty(kExecutionFlag, ExecutionFlag(isReference));
    }
    // Stops at the first failure; features enqueued before it are not withdrawn.
    for (oxa_uint32 i = first; i < 6; ++i) {
        err = GetProcessor()->EnqueueFeature(members[i]);
        if (err != OxaResult::Ok) {
            OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
            return err;
        }
    }
    return OxaResult::Ok;
}

}  // namespace oxa
