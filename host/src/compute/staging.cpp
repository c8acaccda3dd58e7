/*
 * Holds the memory of queued uploads in m_pending until their events finish. No callback is
 * involved: finished blocks are freed when Keep or Reap next sweeps the list under the lock.
 */
#include "compute/staging.h"

#include <algorithm>

namespace qor::detail {

void StagingBlocks::Keep(std::unique_ptr<unsigned char[]> block, ClEvent event) {
    std::lock_guard<std::mutex> guard(m_lock);
    ReapLocked();
    m_pending.push_back(Pending{std::move(block), std::move(event)});
}

void StagingBlocks::Reap() {
    std::lock_guard<std::mutex> guard(m_lock);
    ReapLocked();
}

// The caller must hold m_lock. Destroying a Pending entry is what frees its block.
void StagingBlocks::ReapLocked() {
    // A failed command (negative status) will not read its block either.
    const auto done = [](const Pending& p) {
        cl_int status = CL_QUEUED;
        const cl_int err = clGetEventInfo(p.event.Get(), CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof(status), &status,
                                          nullptr);
        return err != CL_SUCCESS || status <= CL_COMPLETE;
    };
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), done), m_pending.end());
}

}  // namespace qor::detail
