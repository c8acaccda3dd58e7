// The OpenCL compute device: one context, one in-order queue, one for side
// work and one that maps.
// Its methods are defined by topic: cl_device.cpp (device, planes, kernels),
// cl_copies.cpp (copies and fills), cl_views.cpp (views and windows).
#pragma once

#include <atomic>
#include <mutex>

#include "compute/call_faults.h"
#include "compute/cl_device.h"
#include "compute/cl_handles.h"
#include "compute/downloads.h"
#include "compute/plane_table.h"
#include "compute/program_builder.h"
#include "compute/regions.h"
#include "compute/spare_planes.h"
#include "compute/staging.h"
#include "qor/interface.h"

namespace qor::detail {

class ClDeviceImpl final : public QORInterfaceImpl<ClDevice> {
public:
    ClDeviceImpl(QOR_MEMORY_TYPE memoryType, cl_device_id device, ClContext context, ClQueue queue,
                 ClQueue mapQueue, ClQueue sideQueue, qor_size headerBytes);
    ~ClDeviceImpl() override;

    // QORDeviceCompute
    QOR_MEMORY_TYPE GetMemoryType() override { return m_memoryType; }
    QOR_RESULT CreateImageView(void* image, void** view, qor_uint32 order, qor_uint32 type) override;
    QOR_RESULT ReleaseImageView(void* view) override;
    QOR_RESULT CreateBufferView(void* image, void** view) override;
    QOR_RESULT ReleaseBufferView(void* view) override;
    QOR_RESULT CopyBuffer(void* dst, qor_size dstOffset, void* src, qor_size srcOffset, qor_size size) override;
    QOR_RESULT CopyBufferToHost(void* dst, void* src, qor_size srcOffset, qor_size size, bool blocking) override;
    QOR_RESULT WaitForCopiesToHost(const void* dst) override;
    QOR_RESULT CopyBufferFromHost(void* dst, qor_size dstOffset, const void* src, qor_size size,
                                  bool blocking) override;
    QOR_RESULT FillBuffer(void* dst, qor_size dstOffset, qor_size size, const void* pattern,
                          qor_size patternSize) override;
    QOR_RESULT CopyImage(void* dst, const qor_size dstOrigin[3], void* src, const qor_size srcOrigin[3],
                         const qor_size region[3]) override;
    QOR_RESULT CopyImageToHost(void* dst, void* src, const qor_size origin[3], const qor_size region[3],
                               qor_size pitch, bool blocking) override;
    QOR_RESULT CopyImageFromHost(void* dst, const qor_size origin[3], const void* src, const qor_size region[3],
                                 qor_size pitch, bool blocking) override;
    QOR_RESULT FillImage(void* dst, const qor_size origin[3], const qor_size region[3], const void* color) override;
    QOR_RESULT GetKernel(qor_uint64 kernelId, QORComputeKernel** out) override;
    QOR_RESULT PrepareKernels(const qor_uint64* kernelIds, qor_size count) override;
    QOR_RESULT FlushQueue() override;
    QOR_RESULT FinishQueue() override;
    QOR_RESULT BeginSideWork() override;
    QOR_RESULT EndSideWork() override;
    QOR_RESULT JoinSideWork() override;

    // ClDevice
    cl_context GetClContext() override { return m_context.Get(); }
    qor_size GetPlaneHeaderBytes() override { return m_headerBytes; }
    QOR_RESULT CreatePlane(const PlaneShape& shape, cl_mem* out, PlaneDescriptor* desc) override;
    QOR_RESULT CreatePlaneFrom(const PlaneShape& shape, const void* pixels, cl_mem* out,
                               PlaneDescriptor* desc) override;
    QOR_RESULT CreateBuffer(qor_size size, cl_mem* out) override;
    QOR_RESULT CreatePlaneWindow(cl_mem plane, const PlaneWindowRect& window, cl_mem* out) override;
    bool FindPlane(cl_mem plane, PlaneDescriptor* desc) override;
    unsigned char* PlaneRows(cl_mem plane) override;
    void ReleasePlane(cl_mem plane) override;

    // The queue that commands go to now: the side queue during side work.
    cl_command_queue Queue() const { return m_onSide ? m_sideQueue.Get() : m_queue.Get(); }
    // Notes a command queued: a blocking one has run, and with it every command before it (the queue
    // is in order; one on the main queue joined the side work first).
    void NoteQueued(bool blocking) { m_idle = blocking && !m_onSide; }
    // The test hook that counts and fails calls by kind.
    CallFaults& Faults() { return m_faults; }

private:
    // A buffer of this context and its size; false for anything else.
    bool BufferSize(void* mem, qor_size* size) const;
    // The byte rectangle of (origin, region) of a plane or image view.
    QOR_RESULT ImageRect(void* image, const qor_size origin[3], const qor_size region[3], PlaneTable::Record* record,
                         ByteRect* rect) const;
    QOR_RESULT NewZeroedBuffer(qor_size size, ClMem* out);
    // A mapped plane buffer: zero-filled, or its header zero and pixels after it.
    QOR_RESULT NewPlane(const PlaneShape& shape, const void* pixels, cl_mem* out, PlaneDescriptor* desc);
    void Unmap(const SparePlane& plane);
    QOR_RESULT NewSubBuffer(cl_mem base, qor_size origin, qor_size size, ClMem* out);
    // Queues a copy between rectangles of the same size in two different buffers.
    QOR_RESULT CopyRect(cl_mem dst, const ByteRect& to, cl_mem src, const ByteRect& from);
    // Fills a byte rectangle with a repeated pixel of patternSize (1..4) bytes.
    QOR_RESULT FillRect(cl_mem base, const ByteRect& rect, qor_uint32 pattern, qor_uint32 patternSize);

    QOR_MEMORY_TYPE m_memoryType;
    cl_device_id m_device;
    ClContext m_context;
    ClQueue m_queue;
    ClQueue m_mapQueue;  // maps new plane buffers
    ClQueue m_sideQueue;
    bool m_onSide = false;  // between BeginSideWork and EndSideWork
    ClEvent m_sideDone;     // completes after the side work not joined yet; null when none
    qor_size m_headerBytes;
    ProgramBuilder m_programs;
    PlaneTable m_planes;
    StagingBlocks m_staging;
    PendingDownloads m_downloads;
    SparePlanes m_spares;
    std::mutex m_fillLock;
    ClKernelHandle m_fillKernel;  // built on first fill
    CallFaults m_faults;
    // Every command queued has run: the host may copy between mapped planes itself.
    std::atomic<bool> m_idle{true};
};

}  // namespace qor::detail
