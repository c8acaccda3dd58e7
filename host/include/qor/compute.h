// The compute device: OpenCL memory, copies, fills, views and kernels.
#pragma once

#include <string>

#include "qor/interface.h"

namespace qor {

// A built kernel of one compute device.
class QORComputeKernel : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x45D9A7C1, 0x8E02, 0x4B3F, {0xA1, 0x6C, 0x27, 0xF0, 0x9B, 0x58, 0xD3, 0x84}};
        return id;
    }
    // Memory arguments pass their native handle (a cl_mem, 8 bytes).
    virtual QOR_RESULT SetArg(qor_uint32 index, qor_size size, const void* data) = 0;
    // The work-group size the program declares, or zeros when it declares none.
    virtual QOR_RESULT GetCompileWorkgroupSize(qor_size local[3]) = 0;
    // Enqueues the kernel; global is rounded up to a multiple of local.
    virtual QOR_RESULT Execute(qor_uint32 dims, const qor_size* offset, const qor_size* global,
                               const qor_size* local) = 0;
    virtual const wchar_t* GetIdName() = 0;
};

// Image channel orders and types of views (the values the device passes).
constexpr qor_uint32 QOR_CHANNEL_ORDER_R = 1;
constexpr qor_uint32 QOR_CHANNEL_ORDER_RG = 2;
constexpr qor_uint32 QOR_CHANNEL_ORDER_BGRA = 3;
constexpr qor_uint32 QOR_CHANNEL_ORDER_RGBA = 4;
constexpr qor_uint32 QOR_CHANNEL_ORDER_A = 5;
constexpr qor_uint32 QOR_CHANNEL_TYPE_UINT8 = 1;
constexpr qor_uint32 QOR_CHANNEL_TYPE_UINT32 = 2;
constexpr qor_uint32 QOR_CHANNEL_TYPE_UNORM8 = 3;
constexpr qor_uint32 QOR_CHANNEL_TYPE_SINT16 = 4;
constexpr qor_uint32 QOR_CHANNEL_TYPE_SNORM16 = 5;
constexpr qor_uint32 QOR_CHANNEL_TYPE_FLOAT = 6;

// All operations run in queue order on the device's in-order queue; side
// work (BeginSideWork to EndSideWork) runs in order on a second queue.
// Image handles are plane native handles; origins and regions are
// (x, y, z) in pixels with z 0 and depth 1. An origin or region outside the
// object gives QOR_OUT_OF_RANGE and touches nothing.
class QORDeviceCompute : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x9B6E04F3, 0x2C7A, 0x4D18, {0xB5, 0x3E, 0x8A, 0x61, 0xF2, 0x0D, 0x97, 0x4C}};
        return id;
    }
    virtual QOR_MEMORY_TYPE GetMemoryType() = 0;

    // A view of the plane's whole buffer that kernels read as (order, type).
    virtual QOR_RESULT CreateImageView(void* image, void** view, qor_uint32 order, qor_uint32 type) = 0;
    virtual QOR_RESULT ReleaseImageView(void* view) = 0;
    // A buffer that starts at the plane's first pixel.
    virtual QOR_RESULT CreateBufferView(void* image, void** view) = 0;
    virtual QOR_RESULT ReleaseBufferView(void* view) = 0;

    virtual QOR_RESULT CopyBuffer(void* dst, qor_size dstOffset, void* src, qor_size srcOffset, qor_size size) = 0;
    virtual QOR_RESULT CopyBufferToHost(void* dst, void* src, qor_size srcOffset, qor_size size, bool blocking) = 0;
    // Waits until the non-blocking copies queued into host memory dst
    // (CopyBufferToHost, CopyImageToHost) have completed, not for the rest of
    // the queue; at once when none is queued.
    virtual QOR_RESULT WaitForCopiesToHost(const void* dst) = 0;
    // A non-blocking upload copies src when it is queued: the caller may reuse it at once.
    virtual QOR_RESULT CopyBufferFromHost(void* dst, qor_size dstOffset, const void* src, qor_size size,
                                          bool blocking) = 0;
    virtual QOR_RESULT FillBuffer(void* dst, qor_size dstOffset, qor_size size, const void* pattern,
                                  qor_size patternSize) = 0;
    virtual QOR_RESULT CopyImage(void* dst, const qor_size dstOrigin[3], void* src, const qor_size srcOrigin[3],
                                 const qor_size region[3]) = 0;
    // Host memory holds region[1] rows, pitch bytes apart.
    virtual QOR_RESULT CopyImageToHost(void* dst, void* src, const qor_size origin[3], const qor_size region[3],
                                       qor_size pitch, bool blocking) = 0;
    virtual QOR_RESULT CopyImageFromHost(void* dst, const qor_size origin[3], const void* src,
                                         const qor_size region[3], qor_size pitch, bool blocking) = 0;
    // color: four floats, channel values in the plane's integer range (0..255),
    // rounded to nearest and saturated; the plane's channels take the first ones.
    virtual QOR_RESULT FillImage(void* dst, const qor_size origin[3], const qor_size region[3],
                                 const void* color) = 0;

    // The kernel of a registered framework kernel id, built on first use.
    // A build failure gives QOR_FAIL; the next call tries again.
    virtual QOR_RESULT GetKernel(qor_uint64 kernelId, QORComputeKernel** out) = 0;
    // Starts building the programs of these kernel ids ahead of their GetKernel,
    // several at a time where the device can; GetKernel of one of them waits for
    // its build. Unknown ids are left to GetKernel to report.
    virtual QOR_RESULT PrepareKernels(const qor_uint64* kernelIds, qor_size count) = 0;
    virtual QOR_RESULT FlushQueue() = 0;
    virtual QOR_RESULT FinishQueue() = 0;
    // Commands queued between BeginSideWork and EndSideWork run after the
    // commands queued before them, beside those queued after them, until
    // JoinSideWork makes the commands queued after it wait for them. Copies to
    // and from host memory join first; FinishQueue waits for joined side work only.
    // A failed EndSideWork waits for the side work; a failed join leaves it to the next join.
    virtual QOR_RESULT BeginSideWork() = 0;
    virtual QOR_RESULT EndSideWork() = 0;
    virtual QOR_RESULT JoinSideWork() = 0;
};

// The process-wide registry of kernel programs (OpenCL C source).
class QORProgramsCompute {
public:
    virtual ~QORProgramsCompute() = default;
    // One framework id per distinct (idName, entry, program bytes, options);
    // registering the same again gives the same id.
    virtual QOR_RESULT RegisterProgramBinary(qor_uint64* id, const wchar_t* idName, const char* entryName,
                                             qor_size programSize, const unsigned char* program,
                                             const char* options) = 0;
};
QORProgramsCompute* QORGetProgramsCompute();

// Where the compute devices keep the programs they build (moved by
// QOR_PROGRAM_CACHE_DIR), and why they cannot store programs there: empty
// when they can. A device that cannot store them builds them at every start.
struct QORProgramCacheStatus {
    std::wstring folder;
    std::wstring problem;
};
QORProgramCacheStatus QORGetProgramCacheStatus();

}  // namespace qor
