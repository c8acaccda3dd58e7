// "HistoryQueue": keeps the last 10 split fields and publishes them in the
// frame context as "FrameHistory" (age 0 the newest).
#pragma once

#include "oxa/circular_buffer.h"
#include "oxa/filter_impl.h"

namespace oxa {

class HistoryQueueFilter : public OxaFilterImpl {
public:
    static constexpr oxa_uint32 kHistoryCapacity = 10;

    explicit HistoryQueueFilter(const OxaFilterParams* params);

    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // The frame passes through: no plane is written.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Empties the history.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;

private:
    OxaInterfacePtr<OxaCircularBuffer> m_pFrameHistory;
};

}  // namespace oxa
