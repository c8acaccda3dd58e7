// The input surfaces that the reading thread fills, reused once the component
// no longer holds them. Runs on the thread that drives the component.
#pragma once

#include <vector>

#include "plane_bytes.h"
#include "qor/context.h"
#include "y4m_format.h"

namespace pixmill_run {

// What the reading thread is handed: a surface's host planes.
struct InputSlot {
    std::size_t index = 0;
    PlaneBytes y;
    PlaneBytes uv;
};

class InputSurfaces {
public:
    InputSurfaces(qor::QORContext* context, const Y4mFormat& format);

    // A surface that nothing else holds, in host memory, or a new one; it is
    // the slot's until Take.
    InputSlot Lend();
    // The slot's surface, back from the reading thread.
    qor::QORSurface* Take(const InputSlot& slot);

private:
    struct Entry {
        qor::QORPtr<qor::QORSurface> surface;
        bool lent = false;
    };

    InputSlot SlotOf(std::size_t index);

    qor::QORContext* m_context;
    Y4mFormat m_format;
    std::vector<Entry> m_entries;
};

}  // namespace pixmill_run
