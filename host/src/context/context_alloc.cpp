// Allocation through the context.
#include "context/context_impl.h"
#include "surface/buffer_impl.h"
#include "surface/surface_impl.h"

namespace qor::detail {

// Only forwards, passing this context along; memoryType and size are not checked here.
QOR_RESULT ContextImpl::AllocBuffer(QOR_MEMORY_TYPE memoryType, qor_size size, QORBuffer** out) {
    return BufferImpl::Create(this, memoryType, size, out);
}

// Forwards in the same way, with default-constructed options because this call has no parameter
// for them.
QOR_RESULT ContextImpl::AllocSurface(QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format, qor_int32 width,
                                     qor_int32 height, QORSurface** out) {
    return SurfaceImpl::Create(this, memoryType, format, width, height, QORStandinSurfaceOptions{}, out);
}

}  // namespace qor::detail
