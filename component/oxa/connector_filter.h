// One filter of the sequence: negotiates its metas and prepares the output
// frame that the filter writes into.
#pragma once

#include "oxa/connector.h"
#include "oxa/filter.h"

namespace oxa {

class OxaDevice;

class OxaConnectorFilter : public OxaConnector {
public:
    // Neither is owned.
    OxaConnectorFilter(OxaDevice* device, OxaFilter* filter) : m_device(device), m_filter(filter) {}

    OxaResult Connect(OxaConnector* next) override;
    OxaResult Process(OxaConnector** following, OxaPropertyStorage* context, OxaFrameImpl* frame) override;
    OxaResult NegotiatePrecedingOutput(OxaFrameOutputMeta* pPrecedingOutput) override;
    OxaResult SetSpecificInput(const OxaFrameMeta* pSpecificInput) override;
    OxaResult ProvidePlanes(OxaFrameImpl* pFrame, OxaPlanesSet* pPlanesSet) override;
    virtual OxaFilter* GetFilter() { return m_filter; }

private:
    OxaDevice* m_device;
    OxaFilter* m_filter;
    OxaFrameMeta m_inputMeta = {};
    OxaFrameOutputMeta m_outputMeta = {};
};

}  // namespace oxa
