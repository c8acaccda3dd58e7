// Queued non-blocking copies to host memory, by destination: a caller waits
// for its own copy instead of for the whole queue.
#pragma once

#include <mutex>
#include <vector>

#include "compute/cl_handles.h"

namespace qor::detail {

class PendingDownloads {
public:
    // Keeps the event of a copy into dst; forgets the copies that completed.
    void Keep(const void* dst, ClEvent event);
    // Waits for the kept copies into dst and forgets them; false when a wait failed.
    bool Wait(const void* dst);
    // Forgets every copy (the queue has finished).
    void Clear();

private:
    struct Pending {
        const void* dst;
        ClEvent event;
    };

    std::mutex m_lock;
    std::vector<Pending> m_pending;
};

}  // namespace qor::detail
