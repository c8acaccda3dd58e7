// Runs one frame through the features enqueued on it: a sequence of
// connectors between the input frame and the output frame, flushed over one
// working frame.
#pragma once

#include <memory>

#include "oxa/connector_gap.h"
#include "oxa/connector_input.h"
#include "oxa/processor.h"

namespace oxa {

class OxaProcessorImpl : public OxaProcessorEx {
public:
    static constexpr oxa_uint32 MaxConnectors = 32;

    // device: not owned.
    explicit OxaProcessorImpl(OxaDevice* device) : m_device(device) {}
    OxaProcessorImpl(const OxaProcessorImpl&) = delete;
    OxaProcessorImpl& operator=(const OxaProcessorImpl&) = delete;

    OxaResult CreateFeature(const char* id, OxaFeature** out) override;
    // A failure that reaches the caller outside any pipeline ends the frame:
    // the processor is idle again.
    OxaResult EnqueueFeature(OxaFeature* feature) override;
    OxaResult FlushQueue(OxaPropertyStorage** frameContextOut) override;
    OxaResult GetLastInputMeta(const OxaFrameMeta** out) override;

    OxaDevice* GetDevice() override { return m_device; }
    // 13 while a frame is begun; a failure leaves the processor idle.
    OxaResult BeginFrame(OxaFrame* input, OxaPropertyStorage* frameContext) override;
    OxaResult EndFrame(OxaFrame* output) override;

private:
    OxaResult AppendConnector(OxaConnector* connector);
    void ClearSequence();
    // Back to idle: no sequence, no working frame, no input, no context.
    void EndFrameState();

    OxaDevice* m_device;
    // The sequence, then the terminal gap, then the null end.
    OxaConnector* m_connectors[MaxConnectors + 2] = {};
    oxa_uint32 m_sequenceLength = 0;
    OxaConnectorGap m_gaps[2];
    OxaConnectorGap* m_leadingGap = &m_gaps[0];
    OxaConnectorGap* m_terminalGap = &m_gaps[1];
    OxaConnectorInput m_input;
    bool m_begun = false;
    OxaPropertyStorage* m_context = nullptr;  // not owned
    std::unique_ptr<OxaFrameImpl> m_workingFrame;
    // Pipelines whose Execute is running.
    oxa_uint32 m_executeDepth = 0;
};

}  // namespace oxa
