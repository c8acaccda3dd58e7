// One step of the processor's sequence: its input frame, a filter, the
// boundary between two flushes, or the caller's output frame.
#pragma once

#include "oxa/frame_impl.h"
#include "oxa/frame_output_meta.h"
#include "oxa/property_storage.h"

namespace oxa {

class OxaConnector : public OxaObject {
public:
    // Negotiates the meta that passes from this connector to next.
    virtual OxaResult Connect(OxaConnector* next) = 0;
    // following: the connectors after this one, ended by a null entry;
    // frame: the processor's working frame.
    virtual OxaResult Process(OxaConnector** following, OxaPropertyStorage* context, OxaFrameImpl* frame) = 0;
    // Tells the preceding filter what this connector accepts.
    virtual OxaResult NegotiatePrecedingOutput(OxaFrameOutputMeta* pPrecedingOutput) = 0;
    // The meta that the preceding connector hands on.
    virtual OxaResult SetSpecificInput(const OxaFrameMeta* pSpecificInput) = 0;
    // Storage search: attaches to pFrame what this connector can offer for the
    // planes of *pPlanesSet and removes from the set what the search must not
    // look for beyond it.
    virtual OxaResult ProvidePlanes(OxaFrameImpl* pFrame, OxaPlanesSet* pPlanesSet) = 0;
};

}  // namespace oxa
