/*
 * Runs one filter as a step of the sequence. SetSpecificInput first fixes the input meta, then
 * Connect settles the output meta between the filter and the next connector and hands it on.
 * Process relies on both metas: it collects storage for an output frame, lets the filter fill it
 * and moves the result into the working frame, which is the next step's input. The other
 * negotiation methods answer the preceding connector, and ProvidePlanes answers the storage search
 * of an earlier filter.
 */
#include "oxa/connector_filter.h"

#include "oxa/condition_check.h"

namespace oxa {

namespace {

const wchar_t* const kTraceFile = L"impl/components/VideoProcessor/oxa/sources/src/oxaconnectorfilter";

// The meta with the planes of its format.
OxaFrameMeta WithAllPlanes(const OxaFrameMeta& meta) {
    OxaFrameMeta all = meta;
    all.planes = OxaEnumeratePlanes(meta.format, meta.type);
    return all;
}

}  // namespace

// The filter is asked twice: first for its own proposal, starting from an output equal to the
// input, then again because next may have rewritten that proposal. Needs m_inputMeta, so
// SetSpecificInput must have run before.
OxaResult OxaConnectorFilter::Connect(OxaConnector* next) {
    if (!m_filter) return OxaResult::WrongState;
    static_cast<OxaFrameMeta&>(m_outputMeta) = WithAllPlanes(m_inputMeta);
    m_outputMeta.inPlace = m_outputMeta.planes;
    m_outputMeta.attachable = OxaPlanesSet::None;
    OxaResult result = m_filter->NegotiateOutput(&m_inputMeta, &m_outputMeta);
    if (result != OxaResult::Ok) return result;
    if (!next) return OxaResult::InvalidPointer;
    result = next->NegotiatePrecedingOutput(&m_outputMeta);
    if (result != OxaResult::Ok) return result;
    // The filter adapts to what the next step imposed, or refuses it.
    result = m_filter->NegotiateOutput(&m_inputMeta, &m_outputMeta);
    // A plane is either shared with the input or attached by the filter, not both. A violation is
    // only traced; the negotiation's result alone decides whether Connect goes on.
    OxaCheckCondition((m_outputMeta.inPlace & m_outputMeta.attachable) == OxaPlanesSet::None, kTraceFile, __LINE__,
                      L"(m_outputMeta.inPlace & m_outputMeta.attachable) == OxaPlanesSet::None");
    if (result != OxaResult::Ok) return result;
    // The attachable planes are handed on too, since Process insists that the filter has supplied
    // them.
    const OxaFrameMeta handedOn = WithAllPlanes(m_outputMeta);
    return next->SetSpecificInput(&handedOn);
}

OxaResult OxaConnectorFilter::Process(OxaConnector** following, OxaPropertyStorage* context, OxaFrameImpl* frame) {
    if (!m_filter) return OxaResult::WrongState;
    if (!following || !context || !frame) return OxaResult::InvalidPointer;
    if (!OxaSameFrameMeta(OxaMetaOf(*frame), m_inputMeta)) return OxaResult::MetaMismatch;

    OxaFrameImpl out(m_outputMeta.format, m_outputMeta.type, m_outputMeta.width, m_outputMeta.height);
    out.SetAllowedPlanes(m_outputMeta.attachable);

    // Storage that later steps offer, so that the filter can write straight
    // into the caller's output.
    OxaPlanesSet wanted = m_outputMeta.planes & ~m_outputMeta.attachable;
    // If the output connector comes next, it attaches the caller's planes and empties the set,
    // which ends the loop. Nothing is then left to share or allocate, and the output step finds
    // its own images and skips the copy.
    for (OxaConnector** next = following; *next && wanted != OxaPlanesSet::None; ++next) {
        const OxaResult provided = (*next)->ProvidePlanes(&out, &wanted);
        if (provided != OxaResult::Ok) return provided;
    }
    // In-place planes share the input's storage; what cannot be shared (the
    // metas differ) is allocated below.
    const OxaPlanesSet inPlace = m_outputMeta.inPlace & ~out.GetPlanesSet();
    if (inPlace != OxaPlanesSet::None) out.AttachFrom(frame, inPlace);
    // Attachable planes are left out because the filter attaches them itself; that is tested after
    // its Process.
    const OxaPlanesSet missing = m_outputMeta.planes & ~m_outputMeta.attachable & ~out.GetPlanesSet();
    const OxaResult allocated = out.AllocatePlanes(m_device, missing);
    if (allocated != OxaResult::Ok) return allocated;

    const OxaResult processed = m_filter->Process(context, frame, &out);
    if (processed != OxaResult::Ok) return processed;
    if (!OxaPlanesWithin(m_outputMeta.attachable, out.GetPlanesSet())) return OxaResult::MetaMismatch;

    // The working frame is replaced only now, because the filter reads its input from it.
    const OxaResult moved = frame->MoveFrom(&out);
    OxaCheckCondition(frame->GetPlanesSet() == OxaEnumeratePlanes(frame->GetFormat(), frame->GetType()), kTraceFile,
                      __LINE__, L"pFrame->GetPlanesSet() == OxaEnumeratePlanes(pFrame->GetFormat(), pFrame->GetType())");
    return moved;
}

// Lets the filter adjust the proposed meta and writes the outcome back. In-place and attachable
// planes are reset to all and none, so the preceding filter has to state its own limits again in
// its second negotiation.
OxaResult OxaConnectorFilter::NegotiatePrecedingOutput(OxaFrameOutputMeta* pPrecedingOutput) {
    if (!m_filter) return OxaResult::WrongState;
    if (!OxaCheckCondition(pPrecedingOutput != nullptr, kTraceFile, __LINE__, L"pPrecedingOutput != NULL"))
        return OxaResult::InvalidPointer;
    OxaFrameMeta accepted = WithAllPlanes(*pPrecedingOutput);
    const OxaResult result = m_filter->NegotiateInput(&accepted);
    if (result != OxaResult::Ok) return result;
    pPrecedingOutput->format = accepted.format;
    pPrecedingOutput->type = accepted.type;
    pPrecedingOutput->width = accepted.width;
    pPrecedingOutput->height = accepted.height;
    pPrecedingOutput->planes = OxaEnumeratePlanes(accepted.format, accepted.type);
    pPrecedingOutput->inPlace = pPrecedingOutput->planes;
    pPrecedingOutput->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult OxaConnectorFilter::SetSpecificInput(const OxaFrameMeta* pSpecificInput) {
    if (!m_filter) return OxaResult::WrongState;
    if (!OxaCheckCondition(pSpecificInput != nullptr, kTraceFile, __LINE__, L"pSpecificInput != NULL"))
        return OxaResult::InvalidPointer;
    m_inputMeta = *pSpecificInput;
    const OxaResult result = m_filter->NegotiateInput(&m_inputMeta);
    if (result != OxaResult::Ok) return result;
    // The input is already decided here, so the filter may ask for fewer planes but not for
    // another meta.
    return OxaSameFrameMeta(m_inputMeta, *pSpecificInput) && OxaPlanesWithin(m_inputMeta.planes, pSpecificInput->planes)
               ? OxaResult::Ok
               : OxaResult::Fail;
}

OxaResult OxaConnectorFilter::ProvidePlanes(OxaFrameImpl* pFrame, OxaPlanesSet* pPlanesSet) {
    if (!m_filter) return OxaResult::WrongState;
    const bool haveFrame = OxaCheckCondition(pFrame != nullptr, kTraceFile, __LINE__, L"pFrame != NULL");
    const bool haveSet = OxaCheckCondition(pPlanesSet != nullptr, kTraceFile, __LINE__, L"pPlanesSet != NULL");
    if (!haveFrame || !haveSet) return OxaResult::InvalidPointer;
    if (!OxaSameFrameMeta(OxaMetaOf(*pFrame), m_inputMeta)) return OxaResult::MetaMismatch;
    // Only in-place planes stay in the search, as their storage passes through this filter
    // unchanged. If it outputs planes 0, 1 and 2 with 0 and 1 in place, a request for all three
    // goes on as 0 and 1.
    if (OxaSameFrameMeta(m_outputMeta, m_inputMeta)) {
        *pPlanesSet &= ~(m_outputMeta.planes & ~m_outputMeta.inPlace);
    } else {
        // Nothing beyond a filter that changes the meta can serve a frame of this meta.
        *pPlanesSet = OxaPlanesSet::None;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
