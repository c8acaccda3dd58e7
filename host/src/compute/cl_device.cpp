/*
 * Opens an OpenCL device and runs its life: the main, map and side queues, the mapped plane
 * buffers, kernel creation, and the ordering between queues. A plane's header and rows are written
 * by the host through its mapping, then the plane is recorded in m_planes, which later lookups and
 * the release go through; a released buffer may come back as a spare. Commands go to the queue
 * that Queue() picks, and m_idle turns false when one is queued without waiting. Side work runs as
 * BeginSideWork, commands, EndSideWork, then JoinSideWork before main-queue commands that depend
 * on it; markers and barriers carry the order, so the host seldom waits.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "compute/cl_device_impl.h"
#include "compute/cl_kernel.h"
#include "compute/compute_trace.h"
#include "compute/plane_layout.h"
#include "compute/program_registry.h"
#include "qor/runtime.h"

namespace qor::detail {
namespace {

// The first GPU of any platform, else the first device of any type.
cl_device_id PickDevice() {
    cl_uint count = 0;
    if (clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0) return nullptr;
    std::vector<cl_platform_id> platforms(count);
    clGetPlatformIDs(count, platforms.data(), nullptr);
    // The type is the outer loop, so a GPU on the last platform is preferred to a CPU on the
    // first.
    for (cl_device_type type : {cl_device_type{CL_DEVICE_TYPE_GPU}, cl_device_type{CL_DEVICE_TYPE_ALL}})
        for (cl_platform_id platform : platforms) {
            cl_device_id device = nullptr;
            if (clGetDeviceIDs(platform, type, 1, &device, nullptr) == CL_SUCCESS && device) return device;
        }
    return nullptr;
}

// PoCL compiles a kernel again for each new launch size unless told not to; the
// generic build runs as fast here. Set before OpenCL starts; a user's value wins.
void SetOpenClDefaults() {
    static std::once_flag once;
    std::call_once(once, [] { setenv("POCL_WORK_GROUP_SPECIALIZATION", "0", 0); });
}

}  // namespace

QOR_RESULT ClDevice::Create(QOR_MEMORY_TYPE memoryType, ClDevice** out) {
    if (!out) return QOR_INVALID_POINTER;
    *out = nullptr;
    if (!QORIsComputeMemory(memoryType)) return QOR_INVALID_ARGUMENT;
    SetOpenClDefaults();
    cl_device_id device = PickDevice();
    if (!device) {
        ComputeTrace(QOR_TRACE_ERROR, L"No OpenCL device");
        return QOR_NO_DEVICE;
    }
    cl_int err = CL_SUCCESS;
    // From here each handle owns its object, so an early return releases what was already made.
    ClContext context(clCreateContext(nullptr, 1, &device, nullptr, nullptr, &err));
    if (ClFailed(err, "clCreateContext")) return QOR_DEVICE_FAILED;
    ClQueue queue(clCreateCommandQueue(context.Get(), device, 0, &err));
    if (ClFailed(err, "clCreateCommandQueue")) return QOR_DEVICE_FAILED;
    ClQueue mapQueue(clCreateCommandQueue(context.Get(), device, 0, &err));
    if (ClFailed(err, "clCreateCommandQueue")) return QOR_DEVICE_FAILED;
    ClQueue sideQueue(clCreateCommandQueue(context.Get(), device, 0, &err));
    if (ClFailed(err, "clCreateCommandQueue")) return QOR_DEVICE_FAILED;
    cl_uint alignBits = 0;
    if (ClFailed(clGetDeviceInfo(device, CL_DEVICE_MEM_BASE_ADDR_ALIGN, sizeof(alignBits), &alignBits, nullptr),
                 "clGetDeviceInfo"))
        return QOR_DEVICE_FAILED;
    // The property is in bits: 1024 gives 128 bytes, 4096 gives 512. OpenCL requires a
    // sub-buffer's origin to be a multiple of this alignment, so the first pixel, just after the
    // header, can start one. The floor of 128 leaves room for the 32-byte descriptor.
    const qor_size headerBytes = std::max<qor_size>(128, alignBits / 8);
    auto* impl = new ClDeviceImpl(memoryType, device, std::move(context), std::move(queue), std::move(mapQueue),
                                  std::move(sideQueue), headerBytes);
    impl->Acquire();
    *out = impl;
    return QOR_OK;
}

// m_programs is given the context from the member, since the parameter has been moved from by
// then. This relies on m_context being declared before m_programs.
ClDeviceImpl::ClDeviceImpl(QOR_MEMORY_TYPE memoryType, cl_device_id device, ClContext context, ClQueue queue,
                           ClQueue mapQueue, ClQueue sideQueue, qor_size headerBytes)
    : m_memoryType(memoryType),
      m_device(device),
      m_context(std::move(context)),
      m_queue(std::move(queue)),
      m_mapQueue(std::move(mapQueue)),
      m_sideQueue(std::move(sideQueue)),
      m_headerBytes(headerBytes),
      m_programs(m_context.Get(), device, headerBytes, ProgramBinaryCache(ProgramBinaryCache::DefaultFolder()),
                 ProgramWorkerPool::DefaultWorker()) {}

// The unmaps go to the main queue, so they are queued before it is finished. The side queue is
// finished first because a barrier on the main queue may be waiting for side work.
ClDeviceImpl::~ClDeviceImpl() {
    for (const SparePlane& plane : m_spares.TakeAll()) Unmap(plane);
    clFinish(m_sideQueue.Get());
    clFinish(m_queue.Get());
}

// The fill is queued, not waited for, so the host must not expect zeros yet. A one-byte pattern
// suits every size, as OpenCL wants the size to be a multiple of the pattern. On failure out is
// left as it was.
QOR_RESULT ClDeviceImpl::NewZeroedBuffer(qor_size size, ClMem* out) {
    if (size == 0) return QOR_INVALID_ARGUMENT;
    cl_int err = CL_SUCCESS;
    ClMem mem(clCreateBuffer(m_context.Get(), CL_MEM_READ_WRITE, size, nullptr, &err));
    if (ClFailed(err, "clCreateBuffer")) return QOR_OUT_OF_MEMORY;
    const cl_uchar zero = 0;
    // Queued where the buffer's first commands go (the side queue during side work).
    if (ClFailed(clEnqueueFillBuffer(Queue(), mem.Get(), &zero, 1, 0, size, 0, nullptr, nullptr),
                 "clEnqueueFillBuffer"))
        return QOR_DEVICE_FAILED;
    NoteQueued(false);
    *out = std::move(mem);
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::CreatePlane(const PlaneShape& shape, cl_mem* out, PlaneDescriptor* desc) {
    return NewPlane(shape, nullptr, out, desc);
}

// Null pixels are refused here because NewPlane takes null as a request for a zero fill.
QOR_RESULT ClDeviceImpl::CreatePlaneFrom(const PlaneShape& shape, const void* pixels, cl_mem* out,
                                         PlaneDescriptor* desc) {
    return pixels ? NewPlane(shape, pixels, out, desc) : QOR_INVALID_POINTER;
}

// The buffer is host-visible and mapped until it is released: on a device that
// is the host CPU the mapping is the memory kernels use, so host rows need no
// copy. A spare buffer of the same size is used again. A new buffer is mapped
// on a queue of its own, so making it does not wait for queued kernels.
QOR_RESULT ClDeviceImpl::NewPlane(const PlaneShape& shape, const void* pixels, cl_mem* out, PlaneDescriptor* desc) {
    if (!out) return QOR_INVALID_POINTER;
    PlaneDescriptor d{};
    const QOR_RESULT r = MakePlaneDescriptor(shape, &d);
    if (r != QOR_OK) return r;
    // ReleasePlane computes the size again from the recorded descriptor with this same call, so a
    // spare matches a later request for an equal size.
    const qor_size size = PlaneBufferBytes(d, m_headerBytes);
    SparePlane plane;
    if (!m_spares.Take(size, &plane)) {
        cl_int err = CL_SUCCESS;
        const cl_mem_flags flags = CL_MEM_READ_WRITE | CL_MEM_ALLOC_HOST_PTR;
        plane.mem = ClMem(clCreateBuffer(m_context.Get(), flags, size, nullptr, &err));
        if (ClFailed(err, "clCreateBuffer")) return QOR_OUT_OF_MEMORY;
        // The map blocks, so the pointer can be written at once. Nothing stays pending on this
        // queue, so m_idle needs no change.
        void* mapped = clEnqueueMapBuffer(m_mapQueue.Get(), plane.mem.Get(), CL_TRUE, CL_MAP_READ | CL_MAP_WRITE, 0,
                                          size, 0, nullptr, nullptr, &err);
        plane.mapped = static_cast<unsigned char*>(mapped);
        if (ClFailed(err, "clEnqueueMapBuffer")) return QOR_DEVICE_FAILED;
    }
    unsigned char* mapped = plane.mapped;
    // Clears the bytes after the descriptor too, which in a reused spare still hold old contents.
    std::memset(mapped, 0, m_headerBytes);
    std::memcpy(mapped, &d, sizeof(d));
    if (pixels)
        std::memcpy(mapped + m_headerBytes, pixels, size - m_headerBytes);
    else
        std::memset(mapped + m_headerBytes, 0, size - m_headerBytes);
    const cl_mem mem = plane.mem.Get();
    // The window recorded for a plane is the whole plane. The handle is read before Detach gives
    // the reference to the caller.
    m_planes.Add(PlaneTable::Kind::Plane, plane.mem, PlaneTable::Record{mem, d, {0, 0, d.width, d.height}, mapped});
    if (desc) *desc = d;
    *out = plane.mem.Detach();
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::CreateBuffer(qor_size size, cl_mem* out) {
    if (!out) return QOR_INVALID_POINTER;
    ClMem mem;
    const QOR_RESULT r = NewZeroedBuffer(size, &mem);
    if (r == QOR_OK) *out = mem.Detach();
    return r;
}

bool ClDeviceImpl::FindPlane(cl_mem plane, PlaneDescriptor* desc) {
    PlaneTable::Record record{};
    if (!m_planes.FindImage(plane, &record)) return false;
    if (desc) *desc = record.desc;
    return true;
}

// Row n starts n * pitch bytes after the returned address: with a 128-byte header and a pitch of
// 448, row 2 is 128 + 896 = 1024 bytes into the buffer.
unsigned char* ClDeviceImpl::PlaneRows(cl_mem plane) {
    PlaneTable::Record record{};
    return m_planes.FindImage(plane, &record) ? record.mapped + m_headerBytes : nullptr;
}

// A plane buffer that only its owner and its mapping hold (two references on
// PoCL; a view, window or queued command holds another) becomes a spare,
// usable once the queue has run the commands before its release (the oldest
// spare is let go when enough are kept); any other is unmapped and let go.
void ClDeviceImpl::ReleasePlane(cl_mem plane) {
    SparePlane spare;
    // Takes over the caller's reference, so every return below drops it unless the buffer is moved
    // into the spares.
    spare.mem = ClMem(plane);
    PlaneTable::Record record{};
    // A handle not recorded as a plane is tried as a window, which has no mapping of its own to
    // end.
    if (!m_planes.Remove(PlaneTable::Kind::Plane, plane, &record)) {
        m_planes.Remove(PlaneTable::Kind::Window, plane);
        return;
    }
    spare.mapped = record.mapped;
    spare.size = PlaneBufferBytes(record.desc, m_headerBytes);
    cl_uint references = 0;
    cl_event released = nullptr;
    if (clGetMemObjectInfo(plane, CL_MEM_REFERENCE_COUNT, sizeof(references), &references, nullptr) == CL_SUCCESS &&
        references == 2 && clEnqueueMarkerWithWaitList(Queue(), 0, nullptr, &released) == CL_SUCCESS) {
        NoteQueued(false);
        spare.released = ClEvent(released);
        // The marker on the main queue says nothing about side work not joined yet, which may
        // still use the buffer, so that event is kept as well. During side work the marker is on
        // the side queue, behind the barrier that waits for earlier main-queue commands.
        if (!m_onSide) spare.sideReleased = m_sideDone;
        // Submits the marker, so its event can complete without a later flush.
        clFlush(Queue());
        const SparePlane oldest = m_spares.Keep(std::move(spare));
        if (oldest.mem.Get()) Unmap(oldest);
        return;
    }
    // Reached when the buffer has other holders, or when the count or the marker could not be had.
    // OpenCL keeps the memory until the queued unmap has run, though the reference is dropped on
    // return.
    Unmap(spare);
}

void ClDeviceImpl::Unmap(const SparePlane& plane) {
    if (!ClFailed(clEnqueueUnmapMemObject(m_queue.Get(), plane.mem.Get(), plane.mapped, 0, nullptr, nullptr),
                  "clEnqueueUnmapMemObject"))
        NoteQueued(false);
}

// Each call makes a new OpenCL kernel, so arguments set on one result do not affect another. An
// unknown id gives QOR_INVALID_ARGUMENT; a program or kernel that cannot be made gives QOR_FAIL,
// with out null in both cases.
QOR_RESULT ClDeviceImpl::GetKernel(qor_uint64 kernelId, QORComputeKernel** out) {
    if (!out) return QOR_INVALID_POINTER;
    *out = nullptr;
    const ProgramEntry* entry = FindProgramEntry(kernelId);
    if (!entry) return QOR_INVALID_ARGUMENT;
    ClProgram program;
    if (m_programs.Get(entry->source, entry->options, entry->idName, &program) != QOR_OK) return QOR_FAIL;
    cl_int err = CL_SUCCESS;
    ClKernelHandle kernel(clCreateKernel(program.Get(), entry->entryName.c_str(), &err));
    if (err != CL_SUCCESS) {
        std::wstring text;
        qor_string_format(text, L"Kernel \"%hs\" of program \"%ls\" not created: OpenCL error %d",
                          entry->entryName.c_str(), entry->idName.c_str(), static_cast<int>(err));
        ComputeTrace(QOR_TRACE_ERROR, text);
        return QOR_FAIL;
    }
    auto* result = new ClKernel(this, std::move(kernel), *entry);
    result->Acquire();
    *out = result;
    return QOR_OK;
}

// Hands over the same source and options that GetKernel asks for later. Unknown ids are skipped
// and the result is still QOR_OK, so such an id shows up only in GetKernel.
QOR_RESULT ClDeviceImpl::PrepareKernels(const qor_uint64* kernelIds, qor_size count) {
    if (!kernelIds && count) return QOR_INVALID_POINTER;
    std::vector<ProgramJob> programs;
    for (qor_size i = 0; i < count; ++i)
        if (const ProgramEntry* entry = FindProgramEntry(kernelIds[i]))
            programs.push_back(ProgramJob{entry->source, entry->options});
    m_programs.Prepare(programs);
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::FlushQueue() {
    const bool failed = ClFailed(clFlush(m_queue.Get()), "clFlush");
    m_staging.Reap();
    return failed ? QOR_DEVICE_FAILED : QOR_OK;
}

// Makes the side queue wait for everything queued on the main queue so far, without stopping the
// host. Main-queue commands queued later are not covered. m_onSide is set only once the barrier is
// queued, so after a failure commands keep going to the main queue. A call during side work
// changes nothing.
QOR_RESULT ClDeviceImpl::BeginSideWork() {
    if (m_onSide) return QOR_OK;
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::SideWork); fault != QOR_OK) return fault;
    cl_event before = nullptr;
    if (ClFailed(clEnqueueMarkerWithWaitList(m_queue.Get(), 0, nullptr, &before), "clEnqueueMarkerWithWaitList"))
        return QOR_DEVICE_FAILED;
    const ClEvent held(before);
    if (ClFailed(clEnqueueBarrierWithWaitList(m_sideQueue.Get(), 1, &before, nullptr), "clEnqueueBarrierWithWaitList"))
        return QOR_DEVICE_FAILED;
    m_onSide = true;
    m_idle = false;
    return QOR_OK;
}

// Commands return to the main queue even when this fails.
QOR_RESULT ClDeviceImpl::EndSideWork() {
    if (!m_onSide) return QOR_OK;
    m_onSide = false;
    QOR_RESULT r = m_faults.Next(QORStandinCall::SideWork);
    cl_event done = nullptr;
    if (r == QOR_OK &&
        ClFailed(clEnqueueMarkerWithWaitList(m_sideQueue.Get(), 0, nullptr, &done), "clEnqueueMarkerWithWaitList"))
        r = QOR_DEVICE_FAILED;
    if (r != QOR_OK) {
        // Without its marker nothing could join the side work later: the host waits for it now.
        if (!ClFailed(clFinish(m_sideQueue.Get()), "clFinish")) m_sideDone = ClEvent();
        return r;
    }
    // Replaces the event of earlier side work that was not joined. The side queue is in order, so
    // the new marker completes after that work too and one join covers both.
    m_sideDone = ClEvent(done);
    // The main queue may come to wait for this marker, so the side queue must be submitted.
    return ClFailed(clFlush(m_sideQueue.Get()), "clFlush") ? QOR_DEVICE_FAILED : QOR_OK;
}

// Queues the wait on the main queue instead of blocking the host. If that fails, m_sideDone is
// kept and a later call can try again.
QOR_RESULT ClDeviceImpl::JoinSideWork() {
    if (m_onSide || !m_sideDone) return QOR_OK;
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::SideWork); fault != QOR_OK) return fault;
    const cl_event done = m_sideDone.Get();
    if (ClFailed(clEnqueueBarrierWithWaitList(m_queue.Get(), 1, &done, nullptr), "clEnqueueBarrierWithWaitList"))
        return QOR_DEVICE_FAILED;
    m_sideDone = ClEvent();
    return QOR_OK;
}

// Waits for the main queue only. Once side work is joined, its barrier is in that queue, so this
// wait covers it too; until then m_idle is not set and the pending downloads are kept.
QOR_RESULT ClDeviceImpl::FinishQueue() {
    const bool failed = ClFailed(clFinish(m_queue.Get()), "clFinish");
    // Copies to host queued during side work not joined yet may still run.
    const bool sideRun = !m_onSide && !m_sideDone;
    if (!failed && sideRun) m_idle = true;
    m_staging.Reap();
    if (sideRun) m_downloads.Clear();
    return failed ? QOR_DEVICE_FAILED : QOR_OK;
}

}  // namespace qor::detail
