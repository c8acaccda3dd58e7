/*
 * Writes surfaces as frames of one stream. Write checks the size, puts the surface's planes into a
 * Job and either runs WriteJob at once or queues the job for the writing thread. A Job holds no
 * reference to its surface, so m_held keeps one for as long as the job is queued, and Retire drops
 * the oldest once its job is done. Finish empties the queue and belongs after the last Write.
 */
#include "frame_output.h"

#include <numeric>

#include "surface_frames.h"
#include "tool_error.h"

namespace pixmill_run {

namespace {

// Frames handed to the writing thread at most.
constexpr std::size_t kFramesInWriting = 3;

}  // namespace

FrameOutput::FrameOutput(std::ostream& out, OutputKind kind, const Y4mFormat& input, std::int64_t rateNum,
                         std::int64_t rateDen, int width, int height, WritingThread writing)
    : m_out(out), m_kind(kind), m_input(input), m_rateNum(rateNum), m_rateDen(rateDen), m_width(width),
      m_height(height) {
    if (writing == WritingThread::Own)
        m_writer = std::make_unique<WorkerThread<Job>>([this](Job& job) { return WriteJob(job); });
}

Y4mFormat FrameOutput::StreamFormat(int width, int height) const {
    Y4mFormat format;
    format.width = width;
    format.height = height;
    format.rateNum = m_rateNum;
    format.rateDen = m_rateDen;
    format.chroma = m_input.chroma;
    format.colorRange = m_input.colorRange;
    // The picture is scaled whole: its pixels change shape with it.
    if (m_input.aspectDen != 0) {
        // A 1:1 input of 720 x 576 written as 1440 x 576 gives 720 * 576 : 576 * 1440, reduced to
        // 1:2.
        format.aspectNum = m_input.aspectNum * m_input.width * height;
        format.aspectDen = m_input.aspectDen * m_input.height * width;
        const std::int64_t g = std::gcd(format.aspectNum, format.aspectDen);
        format.aspectNum /= g;
        format.aspectDen /= g;
    }
    return format;
}

bool FrameOutput::WriteJob(const Job& job) {
    if (m_kind == OutputKind::Bgra) {
        WriteRows(m_out, job.first);
        return true;
    }
    // Write sets start on the first y4m job alone, so the header comes once, ahead of the frames.
    if (job.start) m_y4m = std::make_unique<Y4mWriter>(m_out, *job.start);
    m_y4m->WriteNV12(job.first, job.second);
    return true;
}

void FrameOutput::Write(qor::QORSurface* surface) {
    int width = 0, height = 0;
    GetSurfaceSize(surface, &width, &height);
    // The first frame may differ from the expected size; later ones must match it, as the header
    // states one size.
    if (m_frames > 0 && (width != m_width || height != m_height))
        throw ToolError("the component changed the output size within the stream");
    m_width = width;
    m_height = height;
    Job job;
    if (m_kind == OutputKind::Y4m) {
        if (m_frames == 0) job.start = StreamFormat(width, height);
        GetNV12Planes(surface, "an output", &job.first, &job.second);
    } else {
        job.first = GetBGRAPlane(surface);
    }
    if (!m_writer) {
        WriteJob(job);
        ++m_frames;
        return;
    }
    // Jobs finish in the order given, so the front of m_held belongs to the job taken back.
    if (m_held.size() == kFramesInWriting) Retire();
    m_held.emplace_back(surface);
    m_writer->Give(std::move(job));
    ++m_frames;
}

void FrameOutput::Retire() {
    Job done;
    if (!m_writer->Take(&done)) throw ToolError("could not write the output");
    m_held.pop_front();
}

void FrameOutput::Finish() {
    while (!m_held.empty()) Retire();
    if (m_kind == OutputKind::Y4m && m_frames == 0) Y4mWriter header(m_out, StreamFormat(m_width, m_height));
}

}  // namespace pixmill_run
