// "DeinterlaceDirectional": the field of age 2 as a frame, its missing rows
// interpolated along edges within a motion-adaptive band from the two older
// and two newer fields, with 3:2 pull-down tracking.
#pragma once

#include "features/deinterlace/deinterlace_base_filter.h"
#include "oxa/buffer.h"

namespace oxa {

class DirectionalFilter : public DeinterlaceBaseFilter {
public:
    explicit DirectionalFilter(const OxaFilterParams* params) : DeinterlaceBaseFilter(params) {}

    OxaResult DeclareProperties() override;
    // Back to the first field: no resources, warm-up again.
    OxaResult Reset() override;
    // A new field size drops the resources and the field count (as Reset).
    OxaResult InitAlgorithmResources(OxaFrame* pSrcFrame, OxaDevice* pDevice) override;
    OxaResult ExecuteMethod(OxaPropertyStorage* pFrameContext, OxaCircularBuffer* pHistory, OxaFrame* pDstFrame,
                            oxa_int32 lastPhase) override;
    oxa_uint32 GetRequiredHistorySize() override { return 5; }

protected:
    // Makes and clears the resources for the field's height and the output
    // pitch when they were not made for them.
    OxaResult AllocateResources(oxa_int32 heightY, oxa_int32 pitchOut);
    void ReleaseResources();

    oxa_uint32 m_fieldCount = 0;
    OxaInterfacePtr<OxaBuffer> m_pullDown;
    OxaInterfacePtr<OxaImage> m_spatial;
    OxaInterfacePtr<OxaBuffer> m_motionMap[2];
    OxaInterfacePtr<OxaImage> m_diffMap[2][2];
    // The field's Y plane the resources are for, -1 before the first.
    oxa_int32 m_widthY = -1;
    oxa_int32 m_heightY = -1;
    oxa_int32 m_pitchY = -1;
    // The output pitch the stores were made for; -1 when there are none.
    oxa_int32 m_pitchOut = -1;
};

}  // namespace oxa
