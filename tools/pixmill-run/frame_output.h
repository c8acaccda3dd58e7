// Writes the component's output surfaces: a y4m stream (NV12 output as
// planar 4:2:0) or raw BGRA frames, the rows straight from the surfaces:
// on the calling thread, or on a thread of its own while the surfaces stay
// held here.
#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "plane_bytes.h"
#include "qor/surface.h"
#include "worker_thread.h"
#include "y4m_writer.h"

namespace pixmill_run {

enum class OutputKind { Y4m, Bgra };
// Where the frames are written.
enum class WritingThread { Caller, Own };

class FrameOutput {
public:
    // input: the stream read; rateNum:rateDen the output's frame rate;
    // width, height: the output size expected, used for the header of a
    // stream without frames.
    FrameOutput(std::ostream& out, OutputKind kind, const Y4mFormat& input, std::int64_t rateNum,
                std::int64_t rateDen, int width, int height, WritingThread writing);

    // Writes the surface's frame, or hands it to the writing thread, first
    // waiting for the oldest frame when a few are still being written there.
    // Throws the error that stopped the writing.
    void Write(qor::QORSurface* surface);
    // Waits until every frame is written and writes what a stream without
    // frames still needs.
    void Finish();
    long FramesWritten() const { return m_frames; }

private:
    struct Job {
        std::optional<Y4mFormat> start;  // the y4m header to write first
        PlaneBytes first;                // luma or BGRA
        PlaneBytes second;               // NV12 chroma
    };

    Y4mFormat StreamFormat(int width, int height) const;
    bool WriteJob(const Job& job);
    // Waits for the oldest frame handed over and lets its surface go.
    void Retire();

    std::ostream& m_out;
    OutputKind m_kind;
    Y4mFormat m_input;
    std::int64_t m_rateNum;
    std::int64_t m_rateDen;
    int m_width;
    int m_height;
    long m_frames = 0;
    std::unique_ptr<Y4mWriter> m_y4m;  // made by the first frame written
    std::deque<qor::QORPtr<qor::QORSurface>> m_held;  // while the writing thread writes them
    std::unique_ptr<WorkerThread<Job>> m_writer;      // last: stops before the surfaces go
};

}  // namespace pixmill_run
