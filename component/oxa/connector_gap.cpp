/*
 * Joins two sequences by remembering the meta that the first one ends with and giving it to the
 * second as input. SetSpecificInput must therefore run before Connect. Process and ProvidePlanes
 * only compare a frame with that meta and change nothing.
 */
#include "oxa/connector_gap.h"

#include "oxa/condition_check.h"

namespace oxa {

namespace {
const wchar_t* const kTraceFile = L"impl/components/VideoProcessor/oxa/sources/src/oxaconnectorgap";
}  // namespace

OxaResult OxaConnectorGap::Connect(OxaConnector* next) {
    if (!next) return OxaResult::InvalidPointer;
    return next->SetSpecificInput(&m_meta);
}

OxaResult OxaConnectorGap::Process(OxaConnector** following, OxaPropertyStorage* context, OxaFrameImpl* frame) {
    if (!following || !context || !frame) return OxaResult::InvalidPointer;
    return OxaSameFrameMeta(OxaMetaOf(*frame), m_meta) ? OxaResult::Ok : OxaResult::MetaMismatch;
}

// The proposal stays as it is, so the preceding filter keeps the format, size and in-place planes
// it chose.
OxaResult OxaConnectorGap::NegotiatePrecedingOutput(OxaFrameOutputMeta* pPrecedingOutput) {
    OxaCheckCondition(pPrecedingOutput != nullptr, kTraceFile, __LINE__, L"pPrecedingOutput != NULL");
    return OxaResult::Ok;
}

OxaResult OxaConnectorGap::SetSpecificInput(const OxaFrameMeta* pSpecificInput) {
    if (!OxaCheckCondition(pSpecificInput != nullptr, kTraceFile, __LINE__, L"pSpecificInput != NULL"))
        return OxaResult::InvalidPointer;
    m_meta = *pSpecificInput;
    return OxaResult::Ok;
}

OxaResult OxaConnectorGap::ProvidePlanes(OxaFrameImpl* pFrame, OxaPlanesSet* pPlanesSet) {
    if (!pFrame || !pPlanesSet) return OxaResult::InvalidPointer;
    // The set is left untouched, so the caller's search can go on to the connector after this one.
    return OxaSameFrameMeta(OxaMetaOf(*pFrame), m_meta) ? OxaResult::Ok : OxaResult::MetaMismatch;
}

}  // namespace oxa
