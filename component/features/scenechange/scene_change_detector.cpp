/*
 * Measures how far a frame's luma histograms moved from the previous frame's and publishes the
 * result in the frame context. Process makes sure the buffers exist, lets Measure run the
 * histogram unit and then the divergence unit, and stores the record buffer under
 * kSceneChangeRecordKey. The buffers carry state from frame to frame: the previous histograms, the
 * cut history and two sets of sums that trade places after each successful comparison. Reset drops
 * them all, and the next Process call allocates them again, zero-filled.
 */
#include "features/scenechange/scene_change_detector.h"

#include <utility>

#include "features/scenechange/scd_math.cl.h"
#include "features/scenechange/scd_units.h"
#include "features/scenechange/scene_change_record.h"
#include "features/shared/execution_flag.h"
#include "features/shared/nv12_meta.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"SceneChangeDetector";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/scenechangedetectorfilter/scenechangedetector";
// The pass-through shape, its null metas traced in this filter's own words.
constexpr Nv12Output kPassThroughOutput{kNv12PassThroughOutput.heightScale, kNv12PassThroughOutput.planes,
                                    kNv12PassThroughOutput.inPlace,     kNv12PassThroughOutput.attachable,
                                    kNv12PassThroughOutput.nullResult,  L"(pInMeta != 0) && (pOutMeta != 0)"};
// The same 9216 and 12 bytes that ScdCheckDivergenceArgs demands; smaller buffers would make each
// comparison fail with InvalidArgument.
constexpr qor_size kHistogramsBytes = SCD_REGIONS * SCD_BINS * sizeof(oxa_uint32);
constexpr qor_size kSumsBytes = SCD_SHIFTS * sizeof(oxa_uint32);

// A new zero-filled ReadWrite buffer in slot when it holds none.
OxaResult AllocZeroed(OxaDevice* device, OxaInterfacePtr<OxaBuffer>& slot, qor_size size, const wchar_t* allocText,
                      const wchar_t* zeroText) {
    // A filled slot is left untouched, contents included, which is what lets the histories survive
    // the call made for each frame.
    if (!slot.IsNull()) return OxaResult::Ok;
    OXA_CHECKED(allocText, device->AllocBuffer(OxaMemoryFlags::ReadWrite, size, &slot));
    const OxaResult zeroed = slot->Zero();
    // A buffer that could not be zeroed is released again; left in the slot, it would pass the
    // null test on the next call and be used with undefined contents.
    if (zeroed != OxaResult::Ok) {
        OxaTraceResult(kFile, __LINE__, kFacility, zeroed, zeroText);
        slot.Release();
    }
    return zeroed;
}

// A unit step's result: a failure is traced as "err == OxaResult::Ok" and becomes 1.
OxaResult Stepped(OxaResult err) {
    if (err == OxaResult::Ok) return err;
    OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
    return OxaResult::Fail;
}

}  // namespace

OxaResult SceneChangeDetector::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kNv12LumaInput, kFile, kFacility);
}

OxaResult SceneChangeDetector::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    return NegotiateNv12Output(pInMeta, pOutMeta, kPassThroughOutput, kFile, kFacility);
}

// The flag is cleared along with the buffers because newly allocated sums come zeroed and need no
// extra Zero() in Measure.
OxaResult SceneChangeDetector::Reset() {
    m_pOutputBuffer.Release();
    m_pPrevHistograms.Release();
    m_pFinalValueAndCounter.Release();
    m_pSceneChangeValue.Release();
    m_pSceneChangeValuePrev.Release();
    m_valuesCounted = false;
    return OxaResult::Ok;
}

// Ties each unit's abstract type, by its UnitName, to the device class that implements it; Measure
// asks for the units by the abstract type.
OxaResult SceneChangeDetector::DeclareProperties() {
    const OxaPropertyInfo flag = ExecutionFlagInfo(L"Execution Flag");
    AddPropertyInfo(&flag);
    RegisterExecutionUnit(SCDHistogram::UnitName(), L"CL", &OxaCreateExecutionUnit<SCDHistogramGPU>);
    RegisterExecutionUnit(SCDDivergence::UnitName(), L"CL", &OxaCreateExecutionUnit<SCDDivergenceGPU>);
    return OxaResult::Ok;
}

OxaResult SceneChangeDetector::AllocateResources() {
    // The slots are references to the members, so AllocZeroed fills the members themselves through
    // this table.
    const struct {
        OxaInterfacePtr<OxaBuffer>& slot;
        qor_size size;
        const wchar_t* allocText;
        const wchar_t* zeroText;
    } buffers[] = {
        {m_pOutputBuffer, kHistogramsBytes,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::ReadWrite, NHistogramsTotal * NHistogramBins * sizeof(oxa_uint), "
         L"&m_pOutputBuffer)",
         L"m_pOutputBuffer->Zero()"},
        {m_pPrevHistograms, kHistogramsBytes,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::ReadWrite, NHistogramsTotal * NHistogramBins * sizeof(oxa_float), "
         L"&m_pPrevHistograms)",
         L"m_pPrevHistograms->Zero()"},
        {m_pFinalValueAndCounter, sizeof(SceneChangeRecord),
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::ReadWrite, sizeof(oxa_float) + 2 * sizeof(oxa_uint), "
         L"&m_pFinalValueAndCounter)",
         L"m_pFinalValueAndCounter->Zero()"},
        {m_pSceneChangeValue, kSumsBytes,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::ReadWrite, OutputBufferSize * sizeof(oxa_uint), "
         L"&m_pSceneChangeValue)",
         L"m_pSceneChangeValue->Zero()"},
        {m_pSceneChangeValuePrev, kSumsBytes,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::ReadWrite, OutputBufferSize * sizeof(oxa_uint), "
         L"&m_pSceneChangeValuePrev)",
         L"m_pSceneChangeValuePrev->Zero()"}};
    // Stops at the first failure. Buffers already made stay in their slots, so a later call
    // carries on with the empty ones.
    for (const auto& buffer : buffers) {
        const OxaResult allocated = AllocZeroed(GetDevice(), buffer.slot, buffer.size, buffer.allocText, buffer.zeroText);
        if (allocated != OxaResult::Ok) return allocated;
    }
    return OxaResult::Ok;
}

// Runs the two units in a fixed order, since the comparison reads the counts that BuildHistograms
// has just added to m_pOutputBuffer. A failure in either unit comes back as Fail, whatever the
// unit returned.
OxaResult SceneChangeDetector::Measure(OxaImage* planeY) {
    SCDHistogram* histogram = ExecutionUnit<SCDHistogram>();
    SCDDivergence* divergence = ExecutionUnit<SCDDivergence>();
    if (!histogram || !divergence) {
        OxaTraceNull(kFile, __LINE__, kFacility,
                     !histogram ? L"ExecutionUnit<SCDHistogram>()" : L"ExecutionUnit<SCDDivergence>()");
        return Stepped(OxaResult::Fail);
    }
    OxaResult err = Stepped(histogram->BuildHistograms(planeY, m_pOutputBuffer.Get(), NHistogramsDim));
    if (err != OxaResult::Ok) return err;
    // The sums start from zero: each comparison zeroes the other frame's sums,
    // which the swap makes the next frame's; only counts that no comparison
    // followed are zeroed here.
    if (m_valuesCounted) OXA_CHECKED(L"m_pSceneChangeValue->Zero()", m_pSceneChangeValue->Zero());
    // Set before the comparison so that an early return on failure leaves it true, and the next
    // frame then zeroes the sums itself.
    m_valuesCounted = true;
    // A region counted as a full cut adds a ninth of a million, truncated to 111111. Nine of them
    // sum to 999999, which scd_value turns into 0.999999, and as that is above 0.45 scd_history
    // sets bit 0.
    err = Stepped(divergence->CompareHistograms(m_pOutputBuffer.Get(), m_pPrevHistograms.Get(),
                                                m_pSceneChangeValue.Get(), m_pSceneChangeValuePrev.Get(),
                                                m_pFinalValueAndCounter.Get()));
    if (err != OxaResult::Ok) return err;
    // With sums A and B, one frame adds into A while B is zeroed; after the swap the next frame
    // adds into B while A is zeroed. Skipping the swap would pile new sums on top of old ones.
    std::swap(m_pSceneChangeValue, m_pSceneChangeValuePrev);
    m_valuesCounted = false;
    return OxaResult::Ok;
}

OxaResult SceneChangeDetector::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame*) {
    if (!pContext) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pContext != 0");
        return OxaResult::InvalidArgument;
    }
    // A record already in the context means this frame has been handled; measuring it twice would
    // compare the frame with itself and shift the history once too often.
    const bool done = pContext->HasProperty(kSceneChangeRecordKey);
    if (!pSrcFrame) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSource != 0");
        return OxaResult::InvalidArgument;
    }
    GetProperty(PropertyExecutionFlag, &m_executionFlag);
    // Comes before the flag is tested, so there is a record buffer to publish even when measuring
    // is switched off.
    if (AllocateResources() != OxaResult::Ok) return Stepped(OxaResult::Fail);
    if (done) return OxaResult::Ok;
    // A non-zero flag skips the measurement but not the publishing: the context then gets the
    // record as the last measured frame left it, or zeros if none was measured since the buffers
    // were made.
    if (m_executionFlag == 0) {
        const OxaResult measured = Measure(pSrcFrame->GetPlane(OxaPlaneId::PlaneY));
        if (measured != OxaResult::Ok) return measured;
    }
    // Reached only when measuring succeeded or was skipped. It is the same buffer from frame to
    // frame until Reset, so the next measured frame overwrites what a reader finds in it.
    pContext->SetProperty(kSceneChangeRecordKey, static_cast<OxaInterface*>(m_pFinalValueAndCounter.Get()));
    return OxaResult::Ok;
}

}  // namespace oxa
