// OptimizeComponent: builds every kernel ahead of time for each memory type
// the machine offers, on devices of its own.
#include <memory>
#include <new>
#include <vector>

#include "oxa/device_impl.h"
#include "videoprocessor/component_trace.h"
#include "videoprocessor/optimization_progress.h"
#include "videoprocessor/video_processor.h"

namespace qor {

namespace {

bool Initialised(QOR_RESULT r) { return r == QOR_OK || r == QOR_ALREADY_INITIALIZED; }

// The memory types to build, in ascending order.
std::vector<QOR_MEMORY_TYPE> UsableMemoryTypes(QORContextEx& context) {
    const bool dx9 = context.GetDX9Device(90) && Initialised(context.InitDX9ComputeDevice());
    const bool dx11 = !dx9 && context.GetDX11Device(111) && Initialised(context.InitDX11ComputeDevice());
    if (context.GetOpenGLContext()) context.InitOpenCL(nullptr);
    std::vector<QOR_MEMORY_TYPE> types;
    if (context.GetOpenCLContext()) types.push_back(QOR_MEMORY_OPENCL);
    if (dx9) types.push_back(QOR_MEMORY_DX9_COMPUTE);
    if (dx11) types.push_back(QOR_MEMORY_DX11_COMPUTE);
    return types;
}

}  // namespace

QOR_RESULT QORVideoProcessorImpl::OptimizeComponent(QORComponentOptimizationCallback* callback) {
    if (!m_pContext) return QOR_OK;
    const std::vector<QOR_MEMORY_TYPE> types = UsableMemoryTypes(*m_pContext.Get());
    QOROxaCallback relay(callback, static_cast<qor_uint32>(types.size()));
    for (qor_uint32 index = 0; index < types.size(); ++index) {
        const oxa::oxa_uint32 memoryType = types[index];
        std::unique_ptr<oxa::OxaDeviceImpl> pOxaDevice(new (std::nothrow) oxa::OxaDeviceImpl(m_pContext.Get()));
        if (!pOxaDevice) {
            QOR_VP_TRACE_ASSERTION(L"pOxaDevice != NULL");
        } else if (pOxaDevice->Init(memoryType, nullptr, &relay) != oxa::OxaResult::Ok) {
            QOR_VP_TRACE_ASSERTION(L"pOxaDevice->Init(memoryType, NULL, &callback) == OxaResult::Ok");
        }
        // A type whose build failed still ends its share, so the host sees 100.
        relay.FinishMemoryType(index);
    }
    return QOR_OK;
}

}  // namespace qor
