// The caller's output frame at the end of the last sequence.
#pragma once

#include "oxa/connector.h"

namespace oxa {

class OxaConnectorOutput : public OxaConnector {
public:
    // frame: not owned.
    explicit OxaConnectorOutput(OxaFrameImpl* frame) : m_frame(frame) {}

    OxaResult Connect(OxaConnector* next) override;
    // Copies into the output frame every working plane that a filter did not
    // write there directly, then empties the working frame.
    OxaResult Process(OxaConnector** following, OxaPropertyStorage* context, OxaFrameImpl* frame) override;
    // Imposes the output frame's meta; no plane in place.
    OxaResult NegotiatePrecedingOutput(OxaFrameOutputMeta* pPrecedingOutput) override;
    // 1 unless the input is the output frame's meta and covers its planes.
    OxaResult SetSpecificInput(const OxaFrameMeta* pSpecificInput) override;
    // Offers the output frame's planes, so that a filter writes into them.
    OxaResult ProvidePlanes(OxaFrameImpl* pFrame, OxaPlanesSet* pPlanesSet) override;

private:
    OxaFrameImpl* m_frame;
};

}  // namespace oxa
