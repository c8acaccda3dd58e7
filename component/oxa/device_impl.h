// The component's compute device over the framework's compute device of one memory type.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oxa/buffer_impl.h"
#include "oxa/device.h"
#include "oxa/dump/dumper.h"
#include "oxa/image_impl.h"
#include "oxa/kernel_impl.h"
#include "oxa/kernel_table.h"
#include "qor/context.h"

namespace oxa {

constexpr oxa_uint64 KernelsRegistrySize = 1024;
constexpr oxa_uint32 kArgCacheEntries = 256;
constexpr qor_size kArgCacheBytes = 256;

// The counters of device operations, in registration order.
enum class DeviceCounter : oxa_uint32 {
    InitFrame, FlushQueue, FinishQueue, GetKernel, SetKernelArg, SetKernelArgReuse, GetWorkgroupSize,
    ExecuteKernel, AllocBuffer, ReleaseBuffer, CopyBuffer, CopyBufferToHost, CopyBufferFromHost, FillBuffer,
    AllocImage, ReleaseImage, CopyImage, CopyImageToHost, CopyImageFromHost, FillImage, Count
};
// The counter's registered name.
const char* DeviceCounterName(DeviceCounter counter);

// The bytes last passed for one argument index (size 0: nothing cached).
struct ArgCacheEntry {
    oxa_uint64 size;
    oxa_uint8 data[kArgCacheBytes];
};

struct KernelSlot {
    std::unique_ptr<OxaKernelImpl> kernel;
    qor::QORPtr<qor::QORComputeKernel> m_pQORKernel;
    std::unique_ptr<OxaDumper> dumper;
    // kArgCacheEntries entries, zeroed, made when the kernel is built.
    std::unique_ptr<ArgCacheEntry[]> args;
};

class OxaDeviceImpl : public OxaDeviceEx, public qor::QORPerformanceCounted {
public:
    // kernels: what Init registers and builds (the component's table by default).
    explicit OxaDeviceImpl(qor::QORContextEx* context, const OxaKernelTable& kernels = GetKernelTable());
    ~OxaDeviceImpl() override;
    OxaDeviceImpl(const OxaDeviceImpl&) = delete;
    OxaDeviceImpl& operator=(const OxaDeviceImpl&) = delete;

    // OxaDevice
    OxaResult FlushQueue() override;
    OxaKernel* GetKernel(oxa_uint64 id) override;
    OxaResult AllocBuffer(const OxaMemoryFlags& flags, qor_size size, OxaBuffer** out) override;
    OxaResult AllocImage(const OxaChannelOrder& order, const OxaChannelType& type, const OxaTilingMode& tiling,
                         const OxaMemoryFlags& flags, oxa_int width, oxa_int height, OxaImage** out) override;
    OxaMemoryFlags GetDefaultMemoryFlags() override { return OxaMemoryFlags::ReadWrite; }
    OxaTilingMode GetDefaultTilingMode() override { return OxaTilingMode::Linear; }
    OxaResult SetDumpFolder(const wchar_t* folder) override;
    OxaResult ReleaseBuffer(OxaBuffer* buffer) override;
    OxaResult CopyBuffer(OxaBufferHandle* dst, qor_size dstOffset, OxaBufferHandle* src, qor_size srcOffset,
                         qor_size size) override;
    OxaResult CopyBufferToHost(void* dst, OxaBufferHandle* src, qor_size srcOffset, qor_size size,
                               bool blocking) override;
    OxaResult CopyBufferFromHost(OxaBufferHandle* dst, qor_size dstOffset, const void* src, qor_size size,
                                 bool blocking) override;
    OxaResult FillBuffer(OxaBufferHandle* dst, qor_size dstOffset, qor_size dstSize, const void* pattern,
                         qor_size patternSize) override;
    OxaResult ReleaseImage(OxaImage* image) override;
    OxaResult CopyImage(OxaImageHandle* dst, const qor_size dstOrigin[3], OxaImageHandle* src,
                        const qor_size srcOrigin[3], const qor_size region[3]) override;
    OxaResult CopyImageToHost(void* dst, OxaImageHandle* src, const qor_size origin[3], const qor_size region[3],
                              qor_size pitch, bool blocking) override;
    OxaResult CopyImageFromHost(OxaImageHandle* dst, const qor_size origin[3], const void* src,
                                const qor_size region[3], qor_size pitch, bool blocking) override;
    OxaResult FillImage(OxaImageHandle* dst, const qor_size origin[3], const qor_size region[3],
                        const void* color) override;
    OxaResult SetKernelArgImage(oxa_uint64 id, oxa_uint32 index, OxaImage* image, const OxaInOut& inOut) override;
    OxaResult SetKernelArgImageAs(oxa_uint64 id, oxa_uint32 index, OxaImage* image, const OxaChannelOrder& order,
                                  const OxaChannelType& type, const OxaInOut& inOut) override;
    OxaResult SetKernelArgImageAsBuffer(oxa_uint64 id, oxa_uint32 index, OxaImage* image,
                                        const OxaInOut& inOut) override;
    OxaResult SetKernelArgBuffer(oxa_uint64 id, oxa_uint32 index, OxaBuffer* buffer, const OxaInOut& inOut) override;
    OxaResult SetKernelArgInt(oxa_uint64 id, oxa_uint32 index, oxa_int32 value) override;
    OxaResult SetKernelArgInt(oxa_uint64 id, oxa_uint32 index, oxa_uint32 value) override;
    OxaResult SetKernelArgFloat(oxa_uint64 id, oxa_uint32 index, oxa_float value) override;
    OxaResult SetKernelArg(oxa_uint64 id, oxa_uint32 index, qor_size size, const void* data) override;
    OxaResult GetCompileWorkgroupSize(oxa_uint64 id, qor_size local[3]) override;
    OxaResult ExecuteKernel(oxa_uint64 id, oxa_uint32 dims, const qor_size* offset, const qor_size* global,
                            const qor_size* local) override;
    OxaResult FinishQueue() override;
    OxaResult BeginSideWork() override;
    OxaResult EndSideWork() override;
    OxaResult JoinSideWork() override;
    OxaResult WaitForCopiesToHost(const void* dst) override;

    // OxaDeviceEx
    OxaResult Init(oxa_uint32 memoryType, qor::QORPerformanceCounterGroup* counters,
                   OxaProgressCallback* callback) override;
    OxaResult Terminate() override;
    OxaResult InitFrame(OxaFrameImpl* frame, qor::QORSurface* surface) override;

    // Own operations.
    // reuse: skip the framework call when the bytes equal the cached ones.
    virtual OxaResult SetKernelArgInternal(oxa_uint64 id, qor_size index, qor_size size, const void* data,
                                           bool reuse);
    virtual OxaResult AllocBufferInternal(OxaBufferHandle** out, qor_size size);
    virtual OxaResult ReleaseBufferInternal(OxaBufferHandle* handle);
    // Gives back the views and the surface and frees the handle.
    virtual OxaResult ReleaseImageInternal(OxaImageHandle* handle);
    // Wraps plane index of a host surface as an attached image with one reference.
    virtual OxaResult AttachSurfacePlane(qor::QORSurface* surface, oxa_uint32 index, OxaImageImpl** out);

    // Registers and builds every kernel of the device's table, reporting progress.
    void PrepareAllKernels(OxaProgressCallback* callback);
    // The view of the image as (order, type), made once and kept with the handle; null when none.
    void* GetImageView(OxaImageHandle* handle, const OxaChannelOrder& order, const OxaChannelType& type);
    // The image's buffer view, made on first use; null when none.
    void* GetBufferView(OxaImageHandle* handle);

    qor::QORContext* GetContext() const { return m_pQORContextEx; }
    oxa_uint32 GetMemoryType() const { return m_memoryType; }
    qor_size GetFreeBufferCount() const { return m_freeBuffers.size(); }
    qor_size GetFreeImageCount() const { return m_freeImages.size(); }

private:
    void ReleaseKernels();
    // The side work that an image or buffer released now may still be used by (0: none).
    oxa_uint64 UnjoinedSideWork() const { return m_sideBegun > m_sideJoined ? m_sideBegun : 0; }
    // Joins the side work that a pooled item released during it may still be used by.
    OxaResult JoinBeforeReuse(oxa_uint64 releasedDuring);
    void ReleasePools();
    void RegisterCounters();
    oxa_uint64 CounterId(DeviceCounter counter) const { return m_counterIds[static_cast<oxa_uint32>(counter)]; }
    // The built slot of id, or null (traced) when the id names no built kernel.
    KernelSlot* BuiltSlot(oxa_uint64 id);
    void RecordArg(KernelSlot& slot, oxa_uint32 type, oxa_uint64 value, bool input, bool output);
    OxaResult SetImageArg(oxa_uint64 id, OxaImage* image, const OxaInOut& inOut);
    OxaResult SetScalarArg(oxa_uint64 id, oxa_uint32 index, oxa_uint32 type, oxa_uint32 bits);
    OxaResult BuildImage(const OxaChannelOrder& order, const OxaChannelType& type, qor::QORSurface* surface,
                         oxa_uint32 planeIndex, bool attached, OxaImageImpl** out);

    oxa_uint32 m_memoryType = 0;
    qor::QORContextEx* m_pQORContextEx;  // not referenced; the component keeps it alive
    qor::QORPtr<qor::QORDeviceCompute> m_pQORDeviceCompute;
    OxaKernelTable m_kernelTable;
    std::unique_ptr<KernelSlot[]> m_kernels;
    std::vector<OxaBufferImpl*> m_buffersInUse;
    std::vector<OxaBufferImpl*> m_freeBuffers;
    std::vector<OxaImageImpl*> m_imagesInUse;
    std::vector<OxaImageImpl*> m_freeImages;
    std::wstring m_dumpFolder;
    // BeginSideWork calls, and their count at the last JoinSideWork.
    oxa_uint64 m_sideBegun = 0;
    oxa_uint64 m_sideJoined = 0;
    bool m_onSide = false;
    oxa_uint64 m_counterIds[static_cast<oxa_uint32>(DeviceCounter::Count)] = {};
};

}  // namespace oxa
