// The library's one export.
#include <new>

#include "videoprocessor/component_trace.h"
#include "videoprocessor/video_processor.h"

// On failure nothing is written through out. Allocation failure becomes a result code, so
// std::bad_alloc does not leave this C interface.
extern "C" __attribute__((visibility("default"))) qor::QOR_RESULT QORCreateComponentInt(
    qor::QORContext* context, void* /*reserved*/, qor::QORComponent** out) {
    using namespace qor;
    if (!out) {
        QOR_VP_TRACE_ASSERTION(L"ppComponent != NULL");
        return QOR_INVALID_POINTER;
    }
    QORVideoProcessorImpl* component = nullptr;
    try {
        component = new QORVideoProcessorImpl(context);
    } catch (const std::bad_alloc&) {
        QOR_VP_TRACE_ASSERTION(L"pComponent != NULL");
        return QOR_OUT_OF_MEMORY;
    }
    *out = component;
    // This reference belongs to the caller, who must release it.
    component->Acquire();
    return QOR_OK;
}
