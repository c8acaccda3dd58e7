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
    return CopyPlaneMemory(*m_memory, m_window, device, out);
}

}  // namespace qor::detail
