/*
 * Pools released plane buffers in m_kept, oldest first, under one lock. Keep appends and pushes
 * out the front entry once the pool is full, Take hands out the first entry of the exact size
 * whose events have completed, and TakeAll empties the pool.
 */
#include "compute/spare_planes.h"

#include <utility>

namespace qor::detail {

SparePlane SparePlanes::Keep(SparePlane plane) {
    std::lock_guard<std::mutex> guard(m_lock);
    SparePlane oldest;
    if (m_kept.size() >= kMaxKept) {
        oldest = std::move(m_kept.front());
        m_kept.erase(m_kept.begin());
    }
    m_kept.push_back(std::move(plane));
    return oldest;
}

namespace {

// A failed query or a failed command's negative status counts as not complete, so Take passes such
// a buffer over.
bool Complete(const ClEvent& event) {
    cl_int status = CL_QUEUED;
    return clGetEventInfo(event.Get(), CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof(status), &status, nullptr) ==
               CL_SUCCESS &&
           status == CL_COMPLETE;
}

}  // namespace

bool SparePlanes::Take(qor_size size, SparePlane* out) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->size != size || !Complete(it->released) || (it->sideReleased && !Complete(it->sideReleased)))
            continue;
        *out = std::move(*it);
        m_kept.erase(it);
        return true;
    }
    return false;
}

std::vector<SparePlane> SparePlanes::TakeAll() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_kept, {});
}

}  // namespace qor::detail
