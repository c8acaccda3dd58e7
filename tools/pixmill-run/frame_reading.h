// The input's frames read on a thread of their own, ahead of the thread that
// drives the component: for a stream that only one reader can read.
#pragma once

#include "input_surfaces.h"
#include "worker_thread.h"
#include "y4m_reader.h"

namespace pixmill_run {

class FrameReading {
public:
    // reader: at the stream's first frame; it outlives this.
    explicit FrameReading(Y4mReader& reader);

    // Planes for the next frame that has none yet.
    void Give(const InputSlot& slot) { m_thread.Give(slot); }
    // The next frame, in order, waiting for it; false at the end of the
    // stream. Rethrows the error that stopped its reading.
    bool Take(InputSlot* slot) { return m_thread.Take(slot); }

private:
    WorkerThread<InputSlot> m_thread;
};

}  // namespace pixmill_run
