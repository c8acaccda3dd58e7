/*
 * Keeps a pool of input surfaces that grows when none is free. Lend hands one out and Take brings
 * it back; in between its entry is marked lent, because the reference count does not show that a
 * reader is filling the planes.
 */
#include "input_surfaces.h"

#include "surface_frames.h"

namespace pixmill_run {

using namespace qor;

namespace {

// Release returns the count left, and 1 is the reference in m_entries.
bool OnlyWeHold(QORSurface* surface) {
    surface->Acquire();
    return surface->Release() == 1;
}

}  // namespace

InputSurfaces::InputSurfaces(QORContext* context, const Y4mFormat& format) : m_context(context), m_format(format) {}

InputSlot InputSurfaces::Lend() {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].lent && OnlyWeHold(m_entries[i].surface.Get())) return SlotOf(i);
    m_entries.push_back(Entry{AllocInputSurface(m_context, m_format)});
    return SlotOf(m_entries.size() - 1);
}

QORSurface* InputSurfaces::Take(const InputSlot& slot) {
    Entry& entry = m_entries[slot.index];
    entry.lent = false;
    return entry.surface.Get();
}

InputSlot InputSurfaces::SlotOf(std::size_t index) {
    Entry& entry = m_entries[index];
    InputSlot slot;
    slot.index = index;
    GetNV12Planes(entry.surface.Get(), "an input", &slot.y, &slot.uv);
    entry.lent = true;
    return slot;
}

}  // namespace pixmill_run
