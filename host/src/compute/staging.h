// Host blocks that queued uploads read from: each lives until its command completes.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "compute/cl_handles.h"

namespace qor::detail {

class StagingBlocks {
public:
    // Keeps block until event completes; frees the blocks of completed commands.
    void Keep(std::unique_ptr<unsigned char[]> block, ClEvent event);
    // Frees the blocks of completed commands.
    void Reap();

private:
    struct Pending {
        std::unique_ptr<unsigned char[]> block;
        ClEvent event;
    };
    void ReapLocked();

    std::mutex m_lock;
    std::vector<Pending> m_pending;
};

}  // namespace qor::detail
