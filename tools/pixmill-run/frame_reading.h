// The input's frames read on threads of their own: one reader, or several
// readers of the same regular file taking turns, each reading every n-th
// frame and passing over the others' (their headers and a seek), so that a
// frame is read on one thread and handed over once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "input_surfaces.h"
#include "worker_thread.h"
#include "y4m_reader.h"

namespace pixmill_run {

class FrameReading {
public:
    // readers: each at the stream's first frame; they outlive this.
    explicit FrameReading(const std::vector<Y4mReader*>& readers);

    std::size_t Readers() const { return m_threads.size(); }
    // Planes for the next frame that has none yet.
    void Give(const InputSlot& slot);
    // The next frame, in order, waiting for it; false at the end of the
    // stream. Rethrows the error that stopped its reading.
    bool Take(InputSlot* slot);

private:
    std::vector<std::unique_ptr<WorkerThread<InputSlot>>> m_threads;
    std::size_t m_given = 0;
    std::size_t m_taken = 0;
};

// Whether path can be read by a second reader of its own: a regular file.
bool ReadableInTurns(const std::string& path);

}  // namespace pixmill_run
