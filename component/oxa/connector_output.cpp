/*
 * Ends a sequence in the caller's frame. During negotiation it imposes that frame's meta, and
 * during the storage search it lends out the frame's planes so that filters can write there
 * directly. Process then copies only what ended up in other storage.
 */
#include "oxa/connector_output.h"

namespace oxa {

OxaResult OxaConnectorOutput::Connect(OxaConnector*) { return m_frame ? OxaResult::Ok : OxaResult::WrongState; }

OxaResult OxaConnectorOutput::Process(OxaConnector**, OxaPropertyStorage*, OxaFrameImpl* frame) {
    if (!m_frame) return OxaResult::WrongState;
    if (!frame) return OxaResult::InvalidPointer;
    if (!m_frame->HasSameMeta(frame) || frame->GetPlanesSet() != m_frame->GetPlanesSet())
        return OxaResult::MetaMismatch;
    for (oxa_uint32 i = 0; i < OxaMaxPlanes; ++i) {
        const OxaPlaneId id{i};
        OxaImage* produced = frame->GetPlane(id);
        OxaImage* target = m_frame->GetPlane(id);
        // The same image on both sides means that the plane was lent by ProvidePlanes and already
        // holds the result.
        if (!produced || !target || produced == target) continue;
        const OxaResult copied = produced->Copy(target);
        if (copied != OxaResult::Ok) return copied;
    }
    // Leaves the working frame empty, which the input step requires at its start.
    frame->ReleasePlanes();
    return OxaResult::Ok;
}

OxaResult OxaConnectorOutput::NegotiatePrecedingOutput(OxaFrameOutputMeta* pPrecedingOutput) {
    if (!m_frame) return OxaResult::WrongState;
    if (!pPrecedingOutput) return OxaResult::InvalidPointer;
    static_cast<OxaFrameMeta&>(*pPrecedingOutput) = OxaMetaOf(*m_frame);
    // In-place planes would keep the result in the input's storage instead of the caller's. The
    // attachable set stays as the filter proposed it; such planes are copied in Process.
    pPrecedingOutput->inPlace = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult OxaConnectorOutput::SetSpecificInput(const OxaFrameMeta* pSpecificInput) {
    if (!m_frame) return OxaResult::WrongState;
    if (!pSpecificInput) return OxaResult::InvalidPointer;
    const OxaFrameMeta own = OxaMetaOf(*m_frame);
    return OxaSameFrameMeta(own, *pSpecificInput) && OxaPlanesWithin(own.planes, pSpecificInput->planes)
               ? OxaResult::Ok
               : OxaResult::Fail;
}

OxaResult OxaConnectorOutput::ProvidePlanes(OxaFrameImpl* pFrame, OxaPlanesSet* pPlanesSet) {
    if (!m_frame) return OxaResult::WrongState;
    if (!pFrame || !pPlanesSet) return OxaResult::InvalidPointer;
    if (!m_frame->HasSameMeta(pFrame) || !OxaPlanesWithin(*pPlanesSet, m_frame->GetPlanesSet()))
        return OxaResult::MetaMismatch;
    const OxaResult attached = pFrame->AttachFrom(m_frame, *pPlanesSet);
    // An empty set tells the searching filter that its request is met, so it stops looking.
    if (attached == OxaResult::Ok) *pPlanesSet = OxaPlanesSet::None;
    return attached;
}

}  // namespace oxa
