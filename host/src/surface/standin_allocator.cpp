// The test application's allocator.
#include "qor/standin.h"

namespace qor {

// Counts every call, even one with a null out, then returns failResult unless it is QOR_OK, else
// lets m_context make the surface without the two unnamed arguments.
QOR_RESULT QORStandinAllocator::AllocSurface(QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format,
                                             qor_int32 width, qor_int32 height, qor_uint32, qor_uint32,
                                             QORSurface** out) {
    ++calls;
    if (!out) return QOR_INVALID_POINTER;
    *out = nullptr;
    if (failResult != QOR_OK) return failResult;
    return m_context->AllocSurface(memoryType, format, width, height, out);
}

}  // namespace qor
