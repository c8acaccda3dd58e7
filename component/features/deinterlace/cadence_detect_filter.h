// "CadenceDetect": classifies each field against its neighbours, follows the
// pull-down cadence over the stream and publishes its decision as
// "CadenceResult" (FrameStatisticInfo).
#pragma once

#include "features/deinterlace/cadence_decision.h"
#include "oxa/buffer.h"
#include "oxa/filter_impl.h"

namespace oxa {

class CadenceDetectFilter : public OxaFilterImpl {
public:
    static constexpr const wchar_t* PropertyIdResult = kCadenceResultKey;

    explicit CadenceDetectFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}
    ~CadenceDetectFilter() override;

    OxaResult DeclareProperties() override;
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // The frame passes through: no plane is written.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // The initial cadence state; the statistics buffer is released.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSource, OxaFrame* pDestination) override;
    virtual OxaResult AllocateResources(OxaFrame* pSource, OxaFrame* pDestination);

protected:
    OxaResult Detect(OxaFrame* pSource, oxa_int32 phase, OxaPropertyStorage* pContext);
    // Waits for the copy of the statistics to the host, when one is on its way.
    OxaResult WaitForStatistics();

    OxaInterfacePtr<OxaBuffer> m_detectionResult;
    oxa_uint32 m_hostPrevDetectionResult[4] = {};
    bool m_copyPending = false;
    CadenceState m_cadence;
    FrameStatisticInfo m_frameStatisticInfo{};
};

}  // namespace oxa
