// Plane getters and memory moves.
#include "surface/plane_impl.h"

namespace qor::detail {

// Answers how a plane is seen from outside, as a device handle or a host address, over memory that
// it owns and can exchange.
PlaneImpl::PlaneImpl(const PlaneLayout& layout, const PlaneWindow& window, std::unique_ptr<PlaneMemory> memory,
                     bool shared, bool onDevice)
    : m_layout(layout), m_window(window), m_memory(std::move(memory)), m_shared(shared), m_onDevice(onDevice) {}

void* PlaneImpl::GetNative() {
    // The host address is that of the window's first pixel, not of the memory's start.
    return m_onDevice ? m_memory->WindowHandle() : m_memory->At(m_window.originX, m_window.originY);
}

qor_uint32 PlaneImpl::GetComputeKind() {
    // Tested first, so sharing wins over the current memory type.
    if (m_shared) return QOR_COMPUTE_KIND_SHARED;
    return m_onDevice ? QOR_COMPUTE_KIND_BUFFER : QOR_COMPUTE_KIND_NONE;
}

QOR_RESULT PlaneImpl::CopyToNewMemory(ClDevice* device, std::unique_ptr<PlaneMemory>* out) const {
    return CopyPlaneMemory(*m_memory, m_window, device, out);
}

}  // namespace qor::detail
