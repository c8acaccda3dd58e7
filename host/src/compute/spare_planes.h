// Plane buffers whose owners have let go, kept mapped for the next plane of
// the same byte size: a stream of same-sized surfaces then allocates nothing.
#pragma once

#include <mutex>
#include <vector>

#include "compute/cl_handles.h"
#include "qor/types.h"

namespace qor::detail {

struct SparePlane {
    ClMem mem;
    unsigned char* mapped = nullptr;
    qor_size size = 0;
    ClEvent released;  // completes once the queue has run every command before the release
    ClEvent sideReleased;  // the same for side work not joined at the release; may be null
};

class SparePlanes {
public:
    // Takes plane. When enough are kept already, the oldest makes room and is returned for
    // unmapping (a null mem otherwise), so that buffers of a size no longer asked for do not
    // keep the new ones out.
    SparePlane Keep(SparePlane plane);
    // A kept buffer of size bytes that no queued command uses any more.
    bool Take(qor_size size, SparePlane* out);
    // Every kept buffer, for unmapping.
    std::vector<SparePlane> TakeAll();

private:
    static constexpr qor_size kMaxKept = 8;
    std::mutex m_lock;
    std::vector<SparePlane> m_kept;
};

}  // namespace qor::detail
