// The base of the motion-adaptive deinterlacers (MA2, CAF7): the motion maps
// carried from field to field, and a method that runs the filter's luma unit
// and the MA2 chroma unit on the fields of ages 2, 1 and 0.
#pragma once

#include "features/deinterlace/deinterlace_base_filter.h"
#include "features/deinterlace/motion_adaptive_unit.h"

namespace oxa {

// What a motion-adaptive filter traces.
struct MotionAdaptiveFilterTrace {
    const wchar_t* facility;
    const wchar_t* file;
    const wchar_t* lumaUnit;   // the unit lookup, e.g. "ExecutionUnit<MA2LumaProcessingUnit>()"
    const wchar_t* lumaCall;   // the call of the luma unit with the chroma unit (the luma unit's call is traced)
};

class MotionAdaptiveFilter : public DeinterlaceBaseFilter {
public:
    // Drops the maps; the next entry allocates them cleared.
    OxaResult Reset() override;
    // (Re)allocates and clears the four maps when the field size changed.
    OxaResult InitAlgorithmResources(OxaFrame* pSrcFrame, OxaDevice* pDevice) override;
    OxaResult ExecuteMethod(OxaPropertyStorage* pFrameContext, OxaCircularBuffer* pHistory, OxaFrame* pDstFrame,
                            oxa_int32 lastPhase) override;
    oxa_uint32 GetRequiredHistorySize() override { return 4; }

protected:
    MotionAdaptiveFilter(const OxaFilterParams* params, const MotionAdaptiveFilterTrace& trace)
        : DeinterlaceBaseFilter(params), m_trace(trace) {}

    // The selected implementation of the filter's luma unit; null when none.
    virtual MotionAdaptiveUnit* LumaUnit() = 0;
    // Registers "MA2ChromaProcessingUnit" with "CL", then "CPU".
    void RegisterChromaUnit();

    OxaInterfacePtr<OxaImage> m_lumaMotionMap[2];
    OxaInterfacePtr<OxaImage> m_chromaMotionMap[2];
    oxa_int32 m_width = 0;   // of the field the maps were made for
    oxa_int32 m_height = 0;

private:
    // Releases map, then allocates it (BGRA bytes, texels x rows) and clears it;
    // a failure is traced with the call's text.
    OxaResult NewClearedMap(OxaInterfacePtr<OxaImage>& map, oxa_int32 texels, oxa_int32 rows,
                            const wchar_t* allocCall, const wchar_t* zeroCall);

    MotionAdaptiveFilterTrace m_trace;
};

}  // namespace oxa
