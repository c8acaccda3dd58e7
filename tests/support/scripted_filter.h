// A filter for tests whose negotiation and processing follow a script that
// the test sets on it, and that logs what it was given. Registered in the
// features factory as "TestScripted".
#pragma once

#include <functional>

#include "oxa/feature.h"
#include "oxa/filter_impl.h"

namespace testing_support {

constexpr oxa::OxaPlanesSet kNoPlanes = oxa::OxaPlanesSet::None;
constexpr oxa::OxaPlanesSet kPlaneY = oxa::OxaPlanesSet{2};
constexpr oxa::OxaPlanesSet kPlaneUV = oxa::OxaPlanesSet{4};
constexpr oxa::OxaPlanesSet kNv12Planes = oxa::OxaPlanesSet{6};

struct FilterScript {
    oxa::OxaPlanesSet inputPlanes = kNv12Planes;  // the planes it reads
    oxa::oxa_int32 acceptedWidth = 0;             // not 0: NegotiateInput rewrites the width
    oxa::oxa_int32 outputWidth = 0;               // 0: the input's
    oxa::oxa_int32 outputHeight = 0;
    oxa::OxaPlanesSet outputPlanes = kNv12Planes;  // the planes it writes
    oxa::OxaPlanesSet inPlace = kNv12Planes;       // within outputPlanes
    oxa::OxaPlanesSet attachable = kNoPlanes;
    // Runs in Process when set; otherwise Process only logs.
    std::function<oxa::OxaResult(oxa::OxaFrame& src, oxa::OxaFrame& dst)> process;
};

struct FilterLog {
    int processed = 0;
    int resets = 0;
    oxa::OxaImage* srcY = nullptr;  // of the last Process
    oxa::OxaImage* dstY = nullptr;
};

class ScriptedFilter : public oxa::OxaFilterImpl {
public:
    explicit ScriptedFilter(const oxa::OxaFilterParams* params) : OxaFilterImpl(params) {}

    oxa::OxaResult NegotiateInput(oxa::OxaFrameMeta* pInMeta) override;
    oxa::OxaResult NegotiateOutput(const oxa::OxaFrameMeta* pInMeta, oxa::OxaFrameOutputMeta* pOutMeta) override;
    oxa::OxaResult Process(oxa::OxaPropertyStorage* pContext, oxa::OxaFrame* pSrcFrame,
                           oxa::OxaFrame* pDstFrame) override;
    oxa::OxaResult Reset() override;

    FilterScript script;
    FilterLog log;
};

// Registers "TestScripted" (once; later calls change nothing).
void RegisterScriptedFilter();
// The scripted filter of a feature made from "TestScripted".
ScriptedFilter* ScriptedOf(oxa::OxaFeature* feature);

// A script step: dst's planes take 255 - src's Y and src's UV unchanged
// (only the planes that dst holds).
oxa::OxaResult InvertLumaOnHost(oxa::OxaFrame& src, oxa::OxaFrame& dst);

}  // namespace testing_support
