// The processor as pipelines see it, and as the component drives it.
#pragma once

#include "oxa/feature.h"
#include "oxa/frame.h"
#include "oxa/property_storage.h"

namespace oxa {

class OxaDevice;

class OxaProcessor : public virtual OxaObject {
public:
    // *out: a new feature with one reference for the caller; 1 for an unknown id.
    virtual OxaResult CreateFeature(const char* id, OxaFeature** out) = 0;
    // Appends a filter feature to the sequence, or runs a pipeline feature's
    // Execute at once.
    virtual OxaResult EnqueueFeature(OxaFeature* feature) = 0;
    // Runs the sequence over the working frame; frameContextOut (may be null)
    // receives the frame context.
    virtual OxaResult FlushQueue(OxaPropertyStorage** frameContextOut) = 0;
    // The output meta of the last connector appended.
    virtual OxaResult GetLastInputMeta(const OxaFrameMeta** out) = 0;
};

class OxaProcessorEx : public OxaProcessor {
public:
    virtual OxaDevice* GetDevice() = 0;
    // input: an OxaFrameImpl, whose planes the first flush moves out.
    virtual OxaResult BeginFrame(OxaFrame* input, OxaPropertyStorage* frameContext) = 0;
    // output: an OxaFrameImpl. The processor is idle afterwards, also after a failure.
    virtual OxaResult EndFrame(OxaFrame* output) = 0;
};

}  // namespace oxa
