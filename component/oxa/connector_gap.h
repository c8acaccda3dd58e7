// The boundary between two flushes: it carries the meta of what the last
// sequence produced.
#pragma once

#include "oxa/connector.h"

namespace oxa {

class OxaConnectorGap : public OxaConnector {
public:
    // Hands its meta on to next.
    OxaResult Connect(OxaConnector* next) override;
    // 14 when the working frame no longer has the meta.
    OxaResult Process(OxaConnector** following, OxaPropertyStorage* context, OxaFrameImpl* frame) override;
    // Accepts whatever the preceding filter produces.
    OxaResult NegotiatePrecedingOutput(OxaFrameOutputMeta* pPrecedingOutput) override;
    // Stores the meta.
    OxaResult SetSpecificInput(const OxaFrameMeta* pSpecificInput) override;
    // Offers no storage; 14 when pFrame has another meta.
    OxaResult ProvidePlanes(OxaFrameImpl* pFrame, OxaPlanesSet* pPlanesSet) override;

    const OxaFrameMeta& GetMeta() const { return m_meta; }

private:
    OxaFrameMeta m_meta = {};
};

}  // namespace oxa
