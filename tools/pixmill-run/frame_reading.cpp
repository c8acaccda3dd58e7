#include "frame_reading.h"

#include <sys/stat.h>

namespace pixmill_run {

FrameReading::FrameReading(const std::vector<Y4mReader*>& readers) {
    const long turns = static_cast<long>(readers.size());
    for (long r = 0; r < turns; ++r) {
        Y4mReader* reader = readers[r];
        // The frames before this reader's first, then those between its turns.
        const auto work = [reader, turns, skip = r](InputSlot& slot) mutable {
            for (; skip > 0; --skip)
                if (!reader->SkipFrame()) return false;
            skip = turns - 1;
            return reader->ReadNV12(slot.y, slot.uv);
        };
        m_threads.push_back(std::make_unique<WorkerThread<InputSlot>>(work));
    }
}

void FrameReading::Give(const InputSlot& slot) { m_threads[m_given++ % m_threads.size()]->Give(slot); }

bool FrameReading::Take(InputSlot* slot) { return m_threads[m_taken++ % m_threads.size()]->Take(slot); }

bool ReadableInTurns(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace pixmill_run
