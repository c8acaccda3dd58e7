/*
 * Starts a sequence by announcing the input frame's meta and later moving its planes into the
 * working frame. SetFrame must come before both steps.
 */
#include "oxa/connector_input.h"

namespace oxa {

OxaResult OxaConnectorInput::Connect(OxaConnector* next) {
    if (!m_frame) return OxaResult::WrongState;
    if (!next) return OxaResult::InvalidPointer;
    const OxaFrameMeta meta = OxaMetaOf(*m_frame);
    return next->SetSpecificInput(&meta);
}

OxaResult OxaConnectorInput::Process(OxaConnector** following, OxaPropertyStorage* context, OxaFrameImpl* frame) {
    if (!m_frame) return OxaResult::WrongState;
    if (!following || !context || !frame) return OxaResult::InvalidPointer;
    // The working frame must be empty, as the output step leaves it; leftover planes are reported
    // instead of being replaced.
    if (frame->GetPlanesCount() != 0) return OxaResult::MetaMismatch;
    return frame->MoveFrom(m_frame);
}

OxaResult OxaConnectorInput::NegotiatePrecedingOutput(OxaFrameOutputMeta*) { return OxaResult::WrongState; }

OxaResult OxaConnectorInput::SetSpecificInput(const OxaFrameMeta*) { return OxaResult::WrongState; }

OxaResult OxaConnectorInput::ProvidePlanes(OxaFrameImpl*, OxaPlanesSet*) { return OxaResult::WrongState; }

}  // namespace oxa
