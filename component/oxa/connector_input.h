// The processor's input frame at the head of the first sequence.
#pragma once

#include "oxa/connector.h"

namespace oxa {

class OxaConnectorInput : public OxaConnector {
public:
    // Hands the input frame's meta and planes set on to next.
    OxaResult Connect(OxaConnector* next) override;
    // Moves the input frame's planes into the empty working frame.
    OxaResult Process(OxaConnector** following, OxaPropertyStorage* context, OxaFrameImpl* frame) override;
    // Nothing precedes the input: 13.
    OxaResult NegotiatePrecedingOutput(OxaFrameOutputMeta* pPrecedingOutput) override;
    OxaResult SetSpecificInput(const OxaFrameMeta* pSpecificInput) override;
    OxaResult ProvidePlanes(OxaFrameImpl* pFrame, OxaPlanesSet* pPlanesSet) override;

    // Not owned; null detaches.
    void SetFrame(OxaFrameImpl* frame) { m_frame = frame; }

private:
    OxaFrameImpl* m_frame = nullptr;
};

}  // namespace oxa
