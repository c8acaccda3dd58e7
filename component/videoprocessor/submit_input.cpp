// SubmitInput: one input becomes one queue entry, two for an interlaced
// input (one per field), or the outputs of its place in a frame-rate
// conversion pattern.
#include <cstring>
#include <limits>
#include <new>

#include "features/shared/frc_frame_pattern_info.h"
#include "oxa/device_impl.h"
#include "oxa/host_buffer.h"
#include "videoprocessor/component_trace.h"
#include "videoprocessor/frc_patterns.h"
#include "videoprocessor/timing_scopes.h"
#include "videoprocessor/video_processor.h"

namespace qor {

namespace {

// A new, empty frame context; null when it cannot be allocated.
std::shared_ptr<oxa::OxaPropertyStorageImpl> NewFrameContext() {
    // Turns the exception into null, which AppendEntry reports as a failed append. Callers thus
    // have one failure path for context and queue.
    try {
        return std::make_shared<oxa::OxaPropertyStorageImpl>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// time + offset, held at the ends of the 64-bit range instead of overflowing.
qor_int64 TimeAfter(qor_int64 time, qor_int64 offset) {
    qor_int64 sum = 0;
    if (!__builtin_add_overflow(time, offset, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of offset tells
    // which end was passed: 10 added to a time 5 below the maximum gives the maximum.
    return offset > 0 ? std::numeric_limits<qor_int64>::max() : std::numeric_limits<qor_int64>::min();
}

bool IsInterlaced(QOR_FRAME_TYPE type) {
    return type == QOR_FRAME_INTERLEAVED_EVEN_FIRST || type == QOR_FRAME_INTERLEAVED_ODD_FIRST;
}

}  // namespace

// The single way into m_frameQueue. It returns false for a null context and for a failed
// push_back, and what was queued before is left for the caller to undo.
bool QORVideoProcessorImpl::AppendEntry(QORSurface* surface, bool newInput, qor_int64 pts, qor_int64 duration,
                                        std::shared_ptr<oxa::OxaPropertyStorageImpl> frameContext) {
    if (!frameContext) return false;
    try {
        m_frameQueue.push_back(FrameToProcess{QORPtr<QORSurface>(surface), newInput, pts, duration,
                                              std::move(frameContext)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Both entries share the surface; DeintFramePhase tells them apart, and only the first counts as
// new input. With a duration of 333667, d is 166833: the fields start at pts and pts + 166833, and
// the odd unit is lost.
QOR_RESULT QORVideoProcessorImpl::QueueFields(QORSurface* surface, qor_int64 pts, qor_int64 duration) {
    const qor_int64 d = duration / 2;
    for (oxa::oxa_int32 phase = 0; phase < 2; ++phase) {
        std::shared_ptr<oxa::OxaPropertyStorageImpl> context = NewFrameContext();
        if (context) context->SetProperty(L"DeintFramePhase", phase);
        if (!AppendEntry(surface, phase == 0, TimeAfter(pts, d * phase), d, std::move(context))) {
            // May clear everything, because SubmitInput gets here only with an empty queue: at
            // most the first field of this same input is in it.
            m_frameQueue.clear();
            return QOR_OUT_OF_MEMORY;
        }
    }
    return QOR_OK;
}

// Queues one entry when no pattern applies, otherwise as many outputs as the current group of the
// pattern asks for. The position in the pattern lives in members and carries over from one input
// to the next.
QOR_RESULT QORVideoProcessorImpl::QueueProgressive(QORSurface* surface, qor_int64 pts, qor_int64 duration) {
    bool frcOn = false;
    const qor_uint32 p = m_pFeature && m_pFeature->GetProperty(L"FrameRateConversion", &frcOn) == oxa::OxaResult::Ok &&
                                 frcOn
                             ? FrcPatternForDuration(duration)
                             : kFrcPatternNone;
    // A changed pattern, including a change to or from none, starts a new cycle and recomputes its
    // totals. A row of 2, 3 and the end mark gives a sum of 5 outputs over 2 groups, that is, 2
    // inputs.
    if (p != m_frcPattern) {
        m_frcPattern = p;
        m_frcGroupIndex = 0;
        m_frcOutputIndex = 0;
        m_frcPatternSum = 0;
        m_frcGroupCount = 0;
        for (const qor_int32* g = kFrcPatterns[p]; *g != kFrcGroupEnd; ++g) {
            m_frcPatternSum += static_cast<qor_uint32>(*g);
            ++m_frcGroupCount;
        }
    }
    if (p == kFrcPatternNone) {
        if (!AppendEntry(surface, true, pts, duration, NewFrameContext())) return QOR_OUT_OF_MEMORY;
        return QOR_OK;
    }

    oxa::frcFramePatternInfo frcFramePatternInfo{};
    for (qor_uint32 i = 0; i < m_frcGroupCount; ++i)
        frcFramePatternInfo.entries[i] = static_cast<oxa::oxa_uint32>(kFrcPatterns[p][i]);
    // The wrap is made when the next input arrives. Resetting the output index as well makes that
    // input supply the new base time.
    if (kFrcPatterns[p][m_frcGroupIndex] == kFrcGroupEnd) {
        m_frcGroupIndex = 0;
        m_frcOutputIndex = 0;
    }
    // Kept for the failure path below. The group index needs no copy, as it moves on only after
    // the whole group is queued.
    const qor_int64 previousBasePts = m_frcBasePts;
    const qor_uint32 previousOutputIndex = m_frcOutputIndex;
    // All outputs of a cycle are timed from its first input, so the later inputs' own pts do not
    // disturb the spacing.
    if (m_frcOutputIndex == 0) m_frcBasePts = pts;

    const qor_int32 n = kFrcPatterns[p][m_frcGroupIndex];
    // Spreads the time of the cycle's inputs evenly over its outputs. For 2 groups with a sum of 5
    // and a duration of 416667, 833334 / 5 gives 166666. Multiplying first loses less to rounding.
    const qor_int64 outputDuration =
        duration * static_cast<qor_int64>(m_frcGroupCount) / static_cast<qor_int64>(m_frcPatternSum);
    for (qor_int32 i = 0; i < n; ++i) {
        // The position counts from 1 here, while the Phase property below counts the same output
        // from 0.
        frcFramePatternInfo.entries[oxa::kFrcPositionEntry] = m_frcOutputIndex + 1;
        oxa::OxaInterfacePtr<oxa::OxaHostBuffer> pFrcFramePatternInfoBuffer;
        std::shared_ptr<oxa::OxaPropertyStorageImpl> context;
        // If the buffer cannot be created, context stays null and AppendEntry fails, so both
        // causes end in the same cleanup. Every output has its own buffer, since the position
        // differs and the entries wait in the queue together.
        if (oxa::OxaHostBuffer::Create(sizeof(frcFramePatternInfo), &pFrcFramePatternInfoBuffer) == oxa::OxaResult::Ok)
            context = NewFrameContext();
        if (context) {
            std::memcpy(pFrcFramePatternInfoBuffer->GetData(), &frcFramePatternInfo, sizeof(frcFramePatternInfo));
            context->SetProperty(oxa::kFrcFramePatternInfoKey,
                                 static_cast<oxa::OxaInterface*>(pFrcFramePatternInfoBuffer.Get()));
            context->SetProperty(L"Phase", static_cast<oxa::oxa_int32>(m_frcOutputIndex));
            context->SetProperty(L"Pattern", static_cast<oxa::oxa_int32>(p));
        }
        // A pattern's durations are a few hundred thousand units: only the sum can overflow.
        if (!AppendEntry(surface, i == 0, TimeAfter(m_frcBasePts, outputDuration * m_frcOutputIndex), outputDuration,
                         std::move(context))) {
            QOR_VP_TRACE_ASSERTION(
                L"OxaHostBuffer::Create( sizeof(frcFramePatternInfo), &pFrcFramePatternInfoBuffer ) == OxaResult::Ok");
            // Nothing of this input stays: the cycle is where it was before it.
            m_frameQueue.clear();
            m_frcOutputIndex = previousOutputIndex;
            m_frcBasePts = previousBasePts;
            return QOR_OUT_OF_MEMORY;
        }
        ++m_frcOutputIndex;
    }
    ++m_frcGroupIndex;
    return QOR_OK;
}

// Accepts an input only when the previous one has been fully drained by QueryOutput. The frame
// type picks the way in: interlaced inputs are split into fields and leave the conversion cycle
// alone, progressive ones go through the pattern, and other types fail.
QOR_RESULT QORVideoProcessorImpl::SubmitInput(QORData* input) {
    if (!m_pOxaProcessor) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaProcessor != NULL");
        return QOR_FAIL;
    }
    QORLock lock(m_sync);
    // The first call after SignalEndOfInput opens a new stream: device work is finished, leftover
    // entries are dropped and the flag is reset, even if the input is then rejected. DiscardQueued
    // takes m_sync again, so the lock must be one that its owner can re-enter.
    if (m_endOfInput) {
        if (m_pOxaDevice) m_pOxaDevice->FinishQueue();
        DiscardQueued();
        m_endOfInput = false;
    }
    if (!m_frameQueue.empty()) return QOR_INPUT_FULL;

    ThreadTimingScope threadScope("VideoProcessor", input ? input->GetPts() : -1);
    FunctionTimingScope functionScope("SubmitInput");
    QORPtr<QORSurfaceEx> surface = QORQuery<QORSurfaceEx>(input);
    if (!surface) {
        QOR_VP_TRACE_ASSERTION(L"pSurfaceIn != NULL");
        return QOR_INVALID_POINTER;
    }
    const QOR_FRAME_TYPE frameType = surface->GetFrameType();
    const qor_int64 pts = surface->GetPts();
    const qor_int64 duration = surface->GetDuration();
    if (IsInterlaced(frameType)) return QueueFields(surface.Get(), pts, duration);
    if (frameType == QOR_FRAME_PROGRESSIVE) return QueueProgressive(surface.Get(), pts, duration);
    QOR_VP_TRACE_RESULT(QOR_FAIL, L"QOR_FAIL");
    return QOR_FAIL;
}

}  // namespace qor
