// One processing step that the processor runs through a filter connector.
#pragma once

#include "oxa/frame.h"
#include "oxa/frame_output_meta.h"
#include "oxa/property_storage.h"

namespace oxa {

class OxaFilter : public virtual OxaObject {
public:
    // In/out: the filter writes or checks the input it accepts.
    virtual OxaResult NegotiateInput(OxaFrameMeta* pInMeta) = 0;
    // The output the filter produces for that input.
    virtual OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) = 0;
    virtual OxaResult Init() = 0;
    // Drops per-stream resources and state.
    virtual OxaResult Reset() = 0;
    virtual OxaResult Terminate() = 0;
    // pSrcFrame is the working frame, pDstFrame the output prepared by the connector.
    virtual OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) = 0;
};

}  // namespace oxa
