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

namespace qor {

// The kinds of call of a stand-in compute device that a test can count and fail.
enum class QORStandinCall : qor_uint32 {
    ArgumentSet,  // QORComputeKernel::SetArg
    Launch,       // QORComputeKernel::Execute
    Upload,       // CopyBufferFromHost, CopyImageFromHost (also what an unlock writes back)
    Download,     // CopyBufferToHost, CopyImageToHost (also what a lock reads)
    Fill,         // FillBuffer, FillImage (zero fills)
    Copy,         // CopyBuffer, CopyImage
    SideWork,     // BeginSideWork, EndSideWork, and a join of side work (also the one before a host copy)
};
constexpr qor_uint32 QOR_STANDIN_CALL_KINDS = 7;

// The calls of kind that compute (a compute device of a context made by
// QORCreateContext, as GetDeviceCompute gives it) has answered so far.
qor_uint64 QORStandinCallCount(QORInterface* compute, QORStandinCall kind);
// Makes the n-th call of kind from now on (1: the next one) answer result and
// do nothing; n 0 disarms the kind. QOR_INVALID_ARGUMENT for any other device.
QOR_RESULT QORStandinFailCall(QORInterface* compute, QORStandinCall kind, qor_uint64 n, QOR_RESULT result);

}  // namespace qor
