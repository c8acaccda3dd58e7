// Test-only entry points of the stand-in framework: surfaces whose planes look
// like those of other frameworks, and an application allocator.
#pragma once

#include "qor/context.h"

namespace qor {

// How the planes of a stand-in surface are laid out in their memory.
struct QORStandinSurfaceOptions {
    // Each plane is a window of its memory starting at this pixel (halved,
    // rounded down, for the chroma plane of NV12); the memory grows to hold it.
    qor_int32 originX = 0;
    qor_int32 originY = 0;
    qor_int32 extraRows = 0;  // rows allocated below the window's last row
    bool shared = false;      // every plane reports QOR_COMPUTE_KIND_SHARED
};

// AllocSurface of a context made by QORCreateContext, with those options.
QOR_RESULT QORStandinAllocSurface(QORContext* context, QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format,
                                  qor_int32 width, qor_int32 height, const QORStandinSurfaceOptions& options,
                                  QORSurface** out);

// What a pool made by QORCreateRenderTargetSurfacePool was made with, and how
// many surfaces it has allocated.
struct QORStandinPoolInfo {
    QOR_SURFACE_FORMAT format;
    qor_int32 width;
    qor_int32 height;
    QOR_MEMORY_TYPE memoryType;
    QOR_MEMORY_TYPE computeMemoryType;
    qor_size surfaceCount;
};
QOR_RESULT QORStandinGetPoolInfo(QORSurfacePool* pool, QORStandinPoolInfo* out);

// An application allocator that serves AllocSurface from a context, or answers
// failResult instead when it is not QOR_OK. Counts its calls.
class QORStandinAllocator : public QORInterfaceImpl<QORDataAllocatorCB> {
public:
    explicit QORStandinAllocator(QORContext* context) : m_context(context) {}
    QOR_RESULT AllocSurface(QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format, qor_int32 width,
                            qor_int32 height, qor_uint32 flags, qor_uint32 reserved, QORSurface** out) override;

    QOR_RESULT failResult = QOR_OK;
    qor_uint32 calls = 0;

private:
    QORPtr<QORContext> m_context;
};

}  // namespace qor
