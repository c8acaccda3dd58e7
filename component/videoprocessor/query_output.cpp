// QueryOutput: the front entry of the queue through the root pipeline and
// the output stage into a new output surface.
#include "oxa/device_impl.h"
#include "oxa/frame_impl.h"
#include "oxa/processor_impl.h"
#include "videoprocessor/component_trace.h"
#include "videoprocessor/step_scope.h"
#include "videoprocessor/video_processor.h"

namespace qor {

namespace {

// Ends a begun frame on every path; the result of an EndFrame that did not
// run through End() is dropped.
class ProcessorFrame {
public:
    explicit ProcessorFrame(oxa::OxaProcessorImpl& processor) : m_processor(processor) {}
    ~ProcessorFrame() {
        if (m_begun) m_processor.EndFrame(m_output);
    }
    ProcessorFrame(const ProcessorFrame&) = delete;
    ProcessorFrame& operator=(const ProcessorFrame&) = delete;

    oxa::OxaResult Begin(oxa::OxaFrame* input, oxa::OxaPropertyStorage* context, oxa::OxaFrame* output) {
        // Kept before BeginFrame runs, so that End and the destructor have the output to pass to
        // EndFrame.
        m_output = output;
        const oxa::OxaResult r = m_processor.BeginFrame(input, context);
        // A frame that failed to begin must not be ended, so the destructor acts on this flag
        // alone.
        m_begun = r == oxa::OxaResult::Ok;
        return r;
    }
    oxa::OxaResult End() {
        // Cleared before the call: when EndFrame fails, the destructor does not end the frame a
        // second time.
        m_begun = false;
        return m_processor.EndFrame(m_output);
    }

private:
    oxa::OxaProcessorImpl& m_processor;
    oxa::OxaFrame* m_output = nullptr;
    bool m_begun = false;
};

}  // namespace

// Runs one entry through BeginFrame, the root pipeline, the optional m_pBlt stage and EndFrame.
// Each early return after a successful Begin leaves the frame to the destructor of ProcessorFrame,
// which ends it.
QOR_RESULT QORVideoProcessorImpl::ProcessFrame(FrameToProcess& frameToProcess, oxa::OxaFrameImpl& frameIn,
                                               oxa::OxaFrameImpl& frameOut) {
    bool demo = false;
    GetProperty(L"DemoModeEnable", &demo);
    if (demo) AddDemoBlit(frameToProcess.pFrameContext.get(), &frameIn);
    SetBltRectangles(demo);

    ProcessorFrame frame(*m_pOxaProcessor);
    if (frame.Begin(&frameIn, frameToProcess.pFrameContext.get(), &frameOut) != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(
            L"m_pOxaProcessor->BeginFrame(&frameIn, frameToProcess.pFrameContext.get()) == OxaResult::Ok");
        return QOR_FAIL;
    }
    if (m_pOxaProcessor->EnqueueFeature(m_pFeature.Get()) != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaProcessor->EnqueueFeature( m_pFeature ) == OxaResult::Ok");
        return QOR_FAIL;
    }
    // Enqueued after the root pipeline. A missing m_pBlt is no error, the stage is just left out.
    if (m_pBlt && m_pOxaProcessor->EnqueueFeature(m_pBlt.Get()) != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaProcessor->EnqueueFeature( m_pBlt ) == OxaResult::Ok");
        return QOR_FAIL;
    }
    if (frame.End() != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaProcessor->EndFrame(&frameOut) == OxaResult::Ok");
        return QOR_FAIL;
    }
    // The line goes onto frameOut only after the frame has ended, and its result becomes the
    // result of the whole call.
    return demo ? DrawSplitLine(frameOut) : QOR_OK;
}

// Produces at most one output per call, from the front entry. On an empty queue or a failure *out
// is not written.
QOR_RESULT QORVideoProcessorImpl::QueryOutput(QORData** out) {
    if (!out) {
        QOR_VP_TRACE_ASSERTION(L"ppOutput != NULL");
        return QOR_INVALID_POINTER;
    }
    QORLock lock(m_sync);
    // An empty queue means the end only after SignalEndOfInput; before that the caller is asked
    // for another input.
    if (m_frameQueue.empty()) return m_endOfInput ? QOR_END_OF_STREAM : QOR_NEED_MORE_INPUT;
    // The entry leaves the queue before any work is done, so one that fails below is consumed and
    // the next call goes on with its successor.
    FrameToProcess frameToProcess = std::move(m_frameQueue.front());
    m_frameQueue.pop_front();

    // The order of these scopes matters, since they are destroyed in reverse: the total counter
    // stops while the frames of both counter groups are still open.
    CounterFrameScope componentFrame(GetPerformanceMonitor(), frameToProcess.pts);
    CounterFrameScope deviceFrame(m_pOxaDevice->GetPerformanceMonitor(), frameToProcess.pts);
    oxa::PerformanceCounterScope totalCounter(this, RegisteredCounter(this, "0QueryOutput"));
    ThreadTimingScope threadScope("VideoProcessor", frameToProcess.pts);
    FunctionTimingScope functionScope("QueryOutput");

    // The output outlives the frames over it.
    QORPtr<QORSurface> pSurfaceOut;
    oxa::OxaFrameImpl frameIn;
    oxa::OxaFrameImpl frameOut;

    // Only the first entry of an input prepares the surface. The second field of an interlaced
    // input and the further outputs of a conversion group go on with m_pCurrentSurfaceIn as it
    // stands.
    if (frameToProcess.newInput) {
        StepScope step(this, "PreInitInput");
        const QOR_RESULT r = PreInitInput(frameToProcess.pSurfaceIn.Get());
        if (r != QOR_OK) return r;
    }
    {
        StepScope step(this, "InitInput");
        if (!m_pCurrentSurfaceIn || m_pOxaDevice->InitFrame(&frameIn, m_pCurrentSurfaceIn.Get()) != oxa::OxaResult::Ok) {
            QOR_VP_TRACE_ASSERTION(L"m_pOxaDevice->InitFrame(&frameIn, m_pCurrentSurfaceIn) == OxaResult::Ok");
            return QOR_FAIL;
        }
    }
    bool outputInPlace = false;
    {
        StepScope step(this, "InitOutput");
        // Time and duration come from the entry, not from the input surface: they are already
        // split for fields or spaced for rate conversion. The output is progressive for interlaced
        // inputs too.
        const QOR_RESULT r = AllocOutputSurface(frameToProcess.pts, frameToProcess.duration, QOR_FRAME_PROGRESSIVE,
                                                &pSurfaceOut);
        if (r != QOR_OK) {
            QOR_VP_TRACE_RESULT(r, L"AllocOutputSurface(frameToProcess.pts, frameToProcess.duration, "
                                   L"QOR_FRAME_PROGRESSIVE, &pSurfaceOut)");
            return r;
        }
        const QOR_RESULT prepared = InitOutputFrame(pSurfaceOut.Get(), frameOut, &outputInPlace);
        if (prepared != QOR_OK) return prepared;
    }
    {
        StepScope step(this, "FrameProc");
        const QOR_RESULT r = ProcessFrame(frameToProcess, frameIn, frameOut);
        if (r != QOR_OK) return r;
    }
    {
        StepScope step(this, "FlushQueue");
        m_pOxaDevice->FlushQueue();
    }
    {
        StepScope step(this, "ConvertOutput");
        const QOR_RESULT r = ConvertOutput(pSurfaceOut.Get(), outputInPlace);
        if (r != QOR_OK) return r;
    }
    QORPtr<QORSurfaceEx> input = QORQuery<QORSurfaceEx>(frameToProcess.pSurfaceIn.Get());
    QORPtr<QORPropertyStorage> output = QORQuery<QORPropertyStorage>(pSurfaceOut.Get());
    // The properties of the input travel with the output when both surfaces offer the needed
    // interfaces; otherwise the output goes out without them.
    if (input && output) input->CopyTo(output.Get(), false);
    *out = pSurfaceOut.Detach();
    // QOR_NEED_MORE_INPUT comes here together with a valid *out and says that entries are left. An
    // interlaced input gives it with the first field and QOR_OK with the second, so a caller has
    // to look at *out as well as at the result.
    return m_frameQueue.empty() ? QOR_OK : QOR_NEED_MORE_INPUT;
}

// Chooses the surface the pipeline writes to. If the output surface can work with
// m_deviceMemoryType, frameOut lies directly over it; if not, over a temporary surface.
// QueryOutput hands inPlace on to ConvertOutput, which has to know which of the two was used.
QOR_RESULT QORVideoProcessorImpl::InitOutputFrame(QORSurface* pSurfaceOut, oxa::OxaFrameImpl& frameOut,
                                                  bool* inPlace) {
    QORPtr<QORSurfaceEx> surface = QORQuery<QORSurfaceEx>(pSurfaceOut);
    *inPlace = surface && surface->Interop(m_deviceMemoryType) == QOR_OK;
    if (*inPlace) {
        if (m_pOxaDevice->InitFrame(&frameOut, pSurfaceOut) != oxa::OxaResult::Ok) {
            QOR_VP_TRACE_ASSERTION(L"m_pOxaDevice->InitFrame(&frameOut, pSurfaceOut) == OxaResult::Ok");
            return QOR_FAIL;
        }
        return QOR_OK;
    }
    // Allocated once and reused by later calls. Its format and size are not compared again here,
    // so whoever changes m_formatOut, m_widthOut or m_heightOut has to drop it.
    if (!m_tmpOutputSurface) {
        const QOR_RESULT r = AllocTemporarySurface(
            m_formatOut, m_widthOut, m_heightOut, m_tmpOutputSurface,
            L"m_pContext->AllocSurface(m_deviceMemoryType, m_formatOut, m_widthOut, m_heightOut, &m_tmpOutputSurface)");
        if (r != QOR_OK) return r;
    }
    if (m_pOxaDevice->InitFrame(&frameOut, m_tmpOutputSurface.Get()) != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaDevice->InitFrame(&frameOut, m_tmpOutputSurface) == OxaResult::Ok");
        return QOR_FAIL;
    }
    return QOR_OK;
}

}  // namespace qor
