// Plane getters and memory moves.
#include "surface/plane_impl.h"

namespace qor::detail {

PlaneImpl::PlaneImpl(const PlaneLayout& layout, const PlaneWindow& window, std::unique_ptr<PlaneMemory> memory,
                     bool shared)
    : m_layout(layout), m_window(window), m_memory(std::move(memory)), m_shared(shared) {}

void* PlaneImpl::GetNative() { return m_memory->WindowNative(); }

qor_uint32 PlaneImpl::GetComputeKind() {
    if (m_shared) return QOR_COMPUTE_KIND_SHARED;
    return m_memory->Device() ? QOR_COMPUTE_KIND_BUFFER : QOR_COMPUTE_KIND_NONE;
}

QOR_RESULT PlaneImpl::CopyToNewMemory(ClDevice* device, std::unique_ptr<PlaneMemory>* out) {
    const PlaneExtent& extent = m_memory->Extent();
    std::unique_ptr<PlaneMemory> memory;
    QOR_RESULT r = CreatePlaneMemory(extent, m_window, device, &memory);
    if (r != QOR_OK) return r;
    r = CopyPlaneRect(*m_memory, 0, 0, *memory, 0, 0, extent.width, extent.rows);
    if (r != QOR_OK) return r;
    *out = std::move(memory);
    return QOR_OK;
}

}  // namespace qor::detail
