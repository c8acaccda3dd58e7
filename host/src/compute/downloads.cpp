/*
 * Lets a thread wait for the copies into one host address without draining the queue. Keep files
 * an event under its destination, Wait takes the events of exactly that pointer out of the list
 * and blocks on them, and Clear drops the list without waiting. The mutex guards the list only,
 * and is free again while Wait blocks.
 */
#include "compute/downloads.h"

#include <algorithm>

namespace qor::detail {

namespace {

bool Completed(const ClEvent& event) {
    cl_int status = CL_QUEUED;
    const cl_int err =
        clGetEventInfo(event.Get(), CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof(status), &status, nullptr);
    // CL_COMPLETE is 0 and a command that ended in an error has a negative status, so both count
    // as completed. An event that cannot be queried does too, or it would stay in the list.
    return err != CL_SUCCESS || status <= CL_COMPLETE;
}

}  // namespace

void PendingDownloads::Keep(const void* dst, ClEvent event) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [](const Pending& p) { return Completed(p.event); }),
                    m_pending.end());
    m_pending.push_back(Pending{dst, std::move(event)});
}

bool PendingDownloads::Wait(const void* dst) {
    std::vector<ClEvent> events;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (Pending& p : m_pending)
            if (p.dst == dst) events.push_back(std::move(p.event));
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                       [dst](const Pending& p) { return p.dst == dst; }),
                        m_pending.end());
    }
    bool ok = true;
    for (const ClEvent& event : events) {
        cl_event e = event.Get();
        // The wait stands before "&& ok" so that it still runs after an earlier one failed; the
        // other way round, the remaining copies would be skipped.
        ok = clWaitForEvents(1, &e) == CL_SUCCESS && ok;
    }
    return ok;
}

void PendingDownloads::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.clear();
}

}  // namespace qor::detail
