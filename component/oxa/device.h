// The compute device as filters and the component see it.
#pragma once

#include "oxa/handles.h"
#include "oxa/kernel.h"
#include "oxa/progress.h"
#include "qor/perf.h"

namespace oxa {

class OxaFrameImpl;

// Resources appear at two levels: allocation, release and kernel arguments take image and buffer
// objects, while copies and fills take the native handles beneath them.
class OxaDevice : public OxaObject {
public:
    virtual OxaResult FlushQueue() = 0;
    virtual OxaKernel* GetKernel(oxa_uint64 id) = 0;
    // On success the buffer comes back with a reference taken for the caller. It may be a recycled
    // one, so its contents are undefined until they are written.
    virtual OxaResult AllocBuffer(const OxaMemoryFlags& flags, qor_size size, OxaBuffer** out) = 0;
    // Recycling works as for buffers, with order, type, width and height all having to match. A
    // combination of order and type without a surface format fails.
    virtual OxaResult AllocImage(const OxaChannelOrder& order, const OxaChannelType& type,
                                 const OxaTilingMode& tiling, const OxaMemoryFlags& flags, oxa_int width,
                                 oxa_int height, OxaImage** out) = 0;
    virtual OxaMemoryFlags GetDefaultMemoryFlags() = 0;
    virtual OxaTilingMode GetDefaultTilingMode() = 0;
    virtual OxaResult SetDumpFolder(const wchar_t* folder) = 0;

    // Parks the buffer for a later AllocBuffer instead of freeing its memory, so the caller must
    // not use it afterwards.
    virtual OxaResult ReleaseBuffer(OxaBuffer* buffer) = 0;
    virtual OxaResult CopyBuffer(OxaBufferHandle* dst, qor_size dstOffset, OxaBufferHandle* src, qor_size srcOffset,
                                 qor_size size) = 0;
    // With blocking false the data may arrive after the return, so dst must stay valid, and must
    // not be read, until WaitForCopiesToHost(dst).
    virtual OxaResult CopyBufferToHost(void* dst, OxaBufferHandle* src, qor_size srcOffset, qor_size size,
                                       bool blocking) = 0;
    // Waits for the non-blocking copies queued into host memory dst, not for the rest of the queue.
    virtual OxaResult WaitForCopiesToHost(const void* dst) = 0;
    virtual OxaResult CopyBufferFromHost(OxaBufferHandle* dst, qor_size dstOffset, const void* src, qor_size size,
                                         bool blocking) = 0;
    virtual OxaResult FillBuffer(OxaBufferHandle* dst, qor_size dstOffset, qor_size dstSize, const void* pattern,
                                 qor_size patternSize) = 0;

    // An allocated image is parked for reuse, while one wrapped around a surface's plane is
    // destroyed and gives up its hold on the surface.
    virtual OxaResult ReleaseImage(OxaImage* image) = 0;
    virtual OxaResult CopyImage(OxaImageHandle* dst, const qor_size dstOrigin[3], OxaImageHandle* src,
                                const qor_size srcOrigin[3], const qor_size region[3]) = 0;
    virtual OxaResult CopyImageToHost(void* dst, OxaImageHandle* src, const qor_size origin[3],
                                      const qor_size region[3], qor_size pitch, bool blocking) = 0;
    virtual OxaResult CopyImageFromHost(OxaImageHandle* dst, const qor_size origin[3], const void* src,
                                        const qor_size region[3], qor_size pitch, bool blocking) = 0;
    virtual OxaResult FillImage(OxaImageHandle* dst, const qor_size origin[3], const qor_size region[3],
                                const void* color) = 0;

    virtual OxaResult SetKernelArgImage(oxa_uint64 id, oxa_uint32 index, OxaImage* image, const OxaInOut& inOut) = 0;
    // Order and type come from the caller, not from the image, so one image can be bound under
    // different interpretations.
    virtual OxaResult SetKernelArgImageAs(oxa_uint64 id, oxa_uint32 index, OxaImage* image,
                                          const OxaChannelOrder& order, const OxaChannelType& type,
                                          const OxaInOut& inOut) = 0;
    virtual OxaResult SetKernelArgImageAsBuffer(oxa_uint64 id, oxa_uint32 index, OxaImage* image,
                                                const OxaInOut& inOut) = 0;
    virtual OxaResult SetKernelArgBuffer(oxa_uint64 id, oxa_uint32 index, OxaBuffer* buffer,
                                         const OxaInOut& inOut) = 0;
    // The signed and unsigned overloads rank equally for a 64-bit or float argument, so such a
    // call does not compile without a cast.
    virtual OxaResult SetKernelArgInt(oxa_uint64 id, oxa_uint32 index, oxa_int32 value) = 0;
    virtual OxaResult SetKernelArgInt(oxa_uint64 id, oxa_uint32 index, oxa_uint32 value) = 0;
    virtual OxaResult SetKernelArgFloat(oxa_uint64 id, oxa_uint32 index, oxa_float value) = 0;
    virtual OxaResult SetKernelArg(oxa_uint64 id, oxa_uint32 index, qor_size size, const void* data) = 0;
    virtual OxaResult GetCompileWorkgroupSize(oxa_uint64 id, qor_size local[3]) = 0;
    virtual OxaResult ExecuteKernel(oxa_uint64 id, oxa_uint32 dims, const qor_size* offset, const qor_size* global,
                                    const qor_size* local) = 0;

    virtual OxaResult FinishQueue() = 0;
    // Commands queued between BeginSideWork and EndSideWork run beside the
    // ones queued after them until JoinSideWork; images and buffers released
    // meanwhile are handed out again only after a join.
    virtual OxaResult BeginSideWork() = 0;
    virtual OxaResult EndSideWork() = 0;
    // AllocBuffer and AllocImage check for a needed join before they reuse a released object, so a
    // failing join can also surface there as a failed allocation.
    virtual OxaResult JoinSideWork() = 0;
};

// The component's view of the device.
class OxaDeviceEx : public OxaDevice {
public:
    // counters and callback may be null.
    virtual OxaResult Init(oxa_uint32 memoryType, qor::QORPerformanceCounterGroup* counters,
                           OxaProgressCallback* callback) = 0;
    // Images may still be released after this call; their views then go back through the compute
    // device found from the surface's memory type.
    virtual OxaResult Terminate() = 0;
    // The surface must have the device's own memory type. Ok does not promise a complete frame, so
    // callers have to check that the planes they need are present.
    virtual OxaResult InitFrame(OxaFrameImpl* frame, qor::QORSurface* surface) = 0;
};

}  // namespace oxa
