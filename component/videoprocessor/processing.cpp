// The component's device, processor and features.
#include <new>

#include "oxa/device_impl.h"
#include "oxa/features_factory.h"
#include "oxa/processor_impl.h"
#include "videoprocessor/component_trace.h"
#include "videoprocessor/video_processor.h"

namespace qor {

// Builds the chain in dependency order: the device wraps the context, the processor is constructed
// on the device, and both features come from the processor. Nothing is returned to the caller, so
// m_pFeature and m_pBlt can stay null and their users have to test them.
void QORVideoProcessorImpl::CreateProcessing() {
    m_pOxaDevice.reset(new (std::nothrow) oxa::OxaDeviceImpl(m_pContext.Get()));
    if (!m_pOxaDevice) QOR_VP_TRACE_ASSERTION(L"pOxaDevice != NULL");
    m_pOxaProcessor.reset(new (std::nothrow) oxa::OxaProcessorImpl(m_pOxaDevice.get()));
    if (!m_pOxaProcessor) {
        QOR_VP_TRACE_ASSERTION(L"pOxaProcessor != NULL");
    } else {
        m_pOxaProcessor->CreateFeature(OXA_FEATURE_ID(VQRootPipeline), &m_pFeature);
        m_pOxaProcessor->CreateFeature(OXA_FEATURE_ID(Blt), &m_pBlt);
    }
    if (!m_pFeature) QOR_VP_TRACE_ASSERTION(L"m_pFeature!= NULL");
}

}  // namespace qor
