#include "oxa/device_impl.h"
#include "oxa/device_trace.h"
#include "oxa/perf_scope.h"

namespace oxa {

OxaResult OxaDeviceImpl::InitFrame(OxaFrameImpl* frame, qor::QORSurface* pSurface) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::InitFrame));
    if (!frame || !pSurface) return OxaResult::InvalidPointer;
    if (pSurface->GetMemoryType() != m_memoryType) {
        OXA_DEVICE_ASSERT(L"pSurface->GetMemoryType() == m_memoryType");
        return OxaResult::Fail;
    }
    // Mapping the surface's planes onto the frame comes with the frames.
    return OxaResult::NotImplemented;
}

}  // namespace oxa
