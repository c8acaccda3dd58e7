// "DeinterlaceWeave": interleaves the fields of ages 2 and 1 unchanged.
#pragma once

#include "features/deinterlace/deinterlace_base_filter.h"

namespace oxa {

// Supplies the weave step for DeinterlaceBaseFilter, which hands it the field history and the
// phase.
class WeaveFilter : public DeinterlaceBaseFilter {
public:
    explicit WeaveFilter(const OxaFilterParams* params) : DeinterlaceBaseFilter(params) {}

    OxaResult DeclareProperties() override;
    OxaResult ExecuteMethod(OxaPropertyStorage* pFrameContext, OxaCircularBuffer* pHistory, OxaFrame* pDstFrame,
                            oxa_int32 lastPhase) override;
    // Ages count from 0, so three entries are needed to reach age 2, the older field that
    // ExecuteMethod reads.
    oxa_uint32 GetRequiredHistorySize() override { return 3; }
};

}  // namespace oxa
