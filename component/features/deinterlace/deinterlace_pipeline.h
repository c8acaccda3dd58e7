// "DeinterlacePipeline": turns one field entry of an interlaced input into a
// progressive frame: splits the field, keeps the field history, optionally
// detects a pull-down cadence, then enqueues one deinterlacer or the cadence
// reconstruction.
#pragma once

#include "oxa/feature.h"
#include "oxa/pipeline_impl.h"

namespace oxa {

// The values of "DeinterlacingMode", which index m_pDeinterlaceFilters.
enum DeinterlaceMethod : oxa_int32 {
    DeinterlaceMethodAuto = 0,
    DeinterlaceMethodWeave = 1,
    DeinterlaceMethodBOB = 2,
    DeinterlaceMethodMA2 = 3,
    DeinterlaceMethodCAF7 = 4,
    DeinterlaceMethodDirectional = 5,
};

class DeinterlacePipeline : public OxaPipelineImpl {
public:
    static constexpr qor_size kMethodCount = 6;

    // Declares "DeinterlacingMode" and "PulldownDetectionEnable".
    explicit DeinterlacePipeline(const OxaPipelineParams* params);

    OxaResult Init() override;
    OxaResult Reset() override;
    OxaResult Terminate() override;
    OxaResult Execute() override;
    // Enqueues the deinterlacer of the mode, Bob while the history is too short for it.
    virtual OxaResult ExecuteDeint(OxaPropertyStorage* pFrameContext);

private:
    // The feature that runs for mode; Bob for a mode out of range.
    OxaFeature* DeinterlacerFor(oxa_int32 mode) const;
    // After the detector: reconstruction for states 1 and 2, a deinterlacer for 0.
    OxaResult ExecuteCadence(OxaPropertyStorage* pFrameContext);

    OxaInterfacePtr<OxaFeature> m_pDeinterlaceFilters[kMethodCount];
    OxaInterfacePtr<OxaFeature> m_pCadenceDetectFilter;
    OxaInterfacePtr<OxaFeature> m_pCadenceReconstructFilter;
    OxaInterfacePtr<OxaFeature> m_pHistoryQueueFilter;
    OxaInterfacePtr<OxaFeature> m_pSubfieldSplitterFilter;
    // Created, reset and released with the others; never enqueued.
    OxaInterfacePtr<OxaFeature> m_pTemporalDenoiseFilter;
    // The deinterlacer enqueued for the previous entry, null when none was:
    // another one is Reset before it runs, so it keeps no stale state.
    OxaFeature* m_pLastDeinterlacer = nullptr;
};

}  // namespace oxa
