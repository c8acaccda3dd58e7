/*
 * Drives one frame from BeginFrame through any number of EnqueueFeature and FlushQueue calls to
 * EndFrame. BeginFrame makes the input connector the head of the sequence, and filters append
 * their connectors behind it. A flush processes the connectors in order over the working frame and
 * then restarts the sequence from a gap connector, so later features continue from the flushed
 * result. Two gaps alternate between leading and terminal place.
 */
#include "oxa/processor_impl.h"

#include <new>
#include <utility>

#include "oxa/condition_check.h"
#include "oxa/connector_output.h"
#include "oxa/feature_filter.h"
#include "oxa/feature_pipeline.h"
#include "oxa/features_factory.h"

namespace oxa {

namespace {
const wchar_t* const kTraceFile = L"impl/components/VideoProcessor/oxa/sources/src/oxaprocessorimpl";
}  // namespace

OxaResult OxaProcessorImpl::CreateFeature(const char* id, OxaFeature** out) {
    if (!out) return OxaResult::InvalidPointer;
    *out = OxaFeaturesFactory::Instance().CreateFeature(this, id);
    return *out ? OxaResult::Ok : OxaResult::Fail;
}

OxaResult OxaProcessorImpl::EnqueueFeature(OxaFeature* feature) {
    OxaResult result = OxaResult::Fail;
    if (OxaFeatureFilter* filter = QueryFeatureFilterInterface(feature)) {
        result = AppendConnector(filter->GetConnector());
    } else if (OxaFeaturePipeline* pipeline = QueryFeaturePipelineInterface(feature)) {
        // Execute may enqueue features on this processor again. The depth keeps a nested failure
        // from ending the frame under a running pipeline; only the outermost call, back at depth
        // 0, ends it.
        ++m_executeDepth;
        result = pipeline->GetPipeline()->Execute();
        --m_executeDepth;
    }
    // The caller gets no frame from here on: do not leave it begun.
    if (result != OxaResult::Ok && m_executeDepth == 0 && m_begun) EndFrameState();
    return result;
}

OxaResult OxaProcessorImpl::FlushQueue(OxaPropertyStorage** frameContextOut) {
    OxaResult result = OxaResult::Ok;
    // Each connector gets the slot of its successor; the last one gets the slot of the terminal
    // gap.
    for (oxa_uint32 i = 0; i < m_sequenceLength && result == OxaResult::Ok; ++i)
        result = m_connectors[i]->Process(&m_connectors[i + 1], m_context, m_workingFrame.get());
    // The sequence is dropped after a failure too, so no connector is processed twice.
    ClearSequence();
    if (result != OxaResult::Ok) return result;
    if (frameContextOut) *frameContextOut = m_context;
    // The terminal gap holds the meta of what the working frame now holds.
    std::swap(m_leadingGap, m_terminalGap);
    // The gap with the current meta now heads the next sequence, and the other gap becomes its
    // terminal, so a successful flush leaves a sequence of length 1.
    return AppendConnector(m_leadingGap);
}

OxaResult OxaProcessorImpl::GetLastInputMeta(const OxaFrameMeta** out) {
    if (!out) return OxaResult::InvalidPointer;
    *out = &m_terminalGap->GetMeta();
    return OxaResult::Ok;
}

OxaResult OxaProcessorImpl::BeginFrame(OxaFrame* input, OxaPropertyStorage* frameContext) {
    if (m_begun) return OxaResult::WrongState;
    OxaCheckCondition(m_sequenceLength == 0, kTraceFile, __LINE__, L"m_sequenceLength == 0");
    auto* inputFrame = dynamic_cast<OxaFrameImpl*>(input);
    // Null input and a frame of another class both end here, before any state has changed.
    if (!inputFrame) return OxaResult::InvalidPointer;
    m_context = frameContext;
    m_input.SetFrame(inputFrame);
    OxaResult result = AppendConnector(&m_input);
    if (result == OxaResult::Ok) {
        m_workingFrame.reset(new (std::nothrow) OxaFrameImpl);
        if (!m_workingFrame) result = OxaResult::OutOfMemory;
    }
    if (result != OxaResult::Ok) {
        // m_begun is still false, but the context, input and sequence may be set already and must
        // be undone.
        EndFrameState();
        return result;
    }
    m_begun = true;
    return OxaResult::Ok;
}

OxaResult OxaProcessorImpl::EndFrame(OxaFrame* output) {
    if (!m_begun) return OxaResult::WrongState;
    auto* outputFrame = dynamic_cast<OxaFrameImpl*>(output);
    // The output connector lives on the stack, so the flush and the clearing of the sequence must
    // both happen before this method returns.
    OxaConnectorOutput connector(outputFrame);
    const OxaResult appended = outputFrame ? AppendConnector(&connector) : OxaResult::InvalidPointer;
    const OxaResult flushed = FlushQueue(nullptr);
    EndFrameState();
    // The flush runs even when the append failed; the earlier error is the one reported.
    return appended != OxaResult::Ok ? appended : flushed;
}

OxaResult OxaProcessorImpl::AppendConnector(OxaConnector* connector) {
    OxaCheckCondition(m_sequenceLength < MaxConnectors, kTraceFile, __LINE__, L"m_sequenceLength < MaxConnectors");
    if (!connector) return OxaResult::InvalidPointer;
    // The last accepted append starts at length 31: the connector takes slot 31, the terminal gap
    // slot 32, and slot 33 stays null.
    if (m_sequenceLength >= MaxConnectors) return OxaResult::OutOfMemory;
    m_connectors[m_sequenceLength] = connector;
    if (m_sequenceLength > 0) {
        // The predecessor was connected to the terminal gap until now; it is reconnected to the
        // newcomer before the newcomer is connected to the gap.
        const OxaResult connected = m_connectors[m_sequenceLength - 1]->Connect(connector);
        if (connected != OxaResult::Ok) {
            // connector is not part of the sequence; the terminal gap keeps its slot.
            m_connectors[m_sequenceLength] = m_terminalGap;
            return connected;
        }
    }
    ++m_sequenceLength;
    m_connectors[m_sequenceLength] = m_terminalGap;
    return connector->Connect(m_terminalGap);
}

void OxaProcessorImpl::ClearSequence() {
    for (OxaConnector*& connector : m_connectors) connector = nullptr;
    m_sequenceLength = 0;
}

// m_executeDepth is left alone, because an EnqueueFeature call still on the stack decrements it
// itself.
void OxaProcessorImpl::EndFrameState() {
    ClearSequence();
    m_workingFrame.reset();
    m_context = nullptr;
    m_input.SetFrame(nullptr);
    m_begun = false;
}

}  // namespace oxa
