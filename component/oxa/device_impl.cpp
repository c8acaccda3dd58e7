/*
 * Sets up and tears down the compute device, and keeps the state that its kernels, pools and
 * queues share. Init first terminates any earlier set-up, then fetches the framework device,
 * builds the kernels and registers the counters. Terminate releases kernels and pools while the
 * framework device is still held, and only then drops it. The queue and side work calls forward to
 * that device and return Ok without doing anything when there is none. Two numbers track side
 * work: how many were begun, and that count at the last join.
 */
#include "oxa/device_impl.h"

#include "oxa/device_trace.h"
#include "oxa/perf_scope.h"
#include "qor/runtime.h"

namespace oxa {

// The counter is used directly as an index, so it must be below Count. The assertion checks only
// how many names there are, so their order has to be kept in step with the enum by hand.
const char* DeviceCounterName(DeviceCounter counter) {
    static const char* const names[] = {
        "InitFrame",        "FlushQueue",         "FinishQueue",  "GetKernel",      "SetKernelArg",
        "SetKernelArgReuse", "GetWorkgroupSize",  "ExecuteKernel", "AllocBuffer",   "ReleaseBuffer",
        "CopyBuffer",       "CopyBufferToHost",   "CopyBufferFromHost", "FillBuffer", "AllocImage",
        "ReleaseImage",     "CopyImage",          "CopyImageToHost", "CopyImageFromHost", "FillImage",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<oxa_uint32>(DeviceCounter::Count),
                  "one name per counter");
    return names[static_cast<oxa_uint32>(counter)];
}

OxaDeviceImpl::OxaDeviceImpl(qor::QORContextEx* context, const OxaKernelTable& kernels)
    : m_pQORContextEx(context), m_kernelTable(kernels), m_kernels(new KernelSlot[KernelsRegistrySize]) {}

OxaDeviceImpl::~OxaDeviceImpl() {
    Terminate();
    // This empties only the lists; the buffers and images they point to are not deleted here.
    m_buffersInUse.clear();
    m_imagesInUse.clear();
}

OxaResult OxaDeviceImpl::Init(oxa_uint32 memoryType, qor::QORPerformanceCounterGroup* counters,
                              OxaProgressCallback* callback) {
    Terminate();
    m_memoryType = memoryType;
    qor::QORInterface* compute = m_pQORContextEx->GetDeviceCompute(memoryType);
    m_pQORDeviceCompute = qor::QORQuery<qor::QORDeviceCompute>(compute);
    if (!m_pQORDeviceCompute) return OxaResult::Fail;
    // The kernels are built while the monitor is still null from Terminate. A kernel that fails to
    // build does not fail Init; its slot stays empty.
    PrepareAllKernels(callback);
    SetPerformanceMonitor(counters);
    RegisterCounters();
    return OxaResult::Ok;
}

void OxaDeviceImpl::RegisterCounters() {
    // The monitor is read back here, so SetPerformanceMonitor has to come first. Without a group
    // the ids keep their earlier values.
    qor::QORPerformanceCounterGroup* group = GetPerformanceMonitor();
    if (!group) return;
    for (oxa_uint32 i = 0; i < static_cast<oxa_uint32>(DeviceCounter::Count); ++i)
        group->RegisterCounter(DeviceCounterName(static_cast<DeviceCounter>(i)), &m_counterIds[i]);
}

OxaResult OxaDeviceImpl::Terminate() {
    ReleaseKernels();
    ReleasePools();
    m_pQORDeviceCompute.Reset();
    m_memoryType = 0;
    SetPerformanceMonitor(nullptr);
    return OxaResult::Ok;
}

void OxaDeviceImpl::ReleaseKernels() {
    for (oxa_uint64 id = 0; id < KernelsRegistrySize; ++id) {
        KernelSlot& slot = m_kernels[id];
        // The kernel pointer marks a slot as built. A failed build has left nothing else in the
        // slot, so skipping it loses nothing.
        if (!slot.kernel) continue;
        slot.kernel.reset();
        slot.m_pQORKernel.Reset();
        slot.args.reset();
        slot.dumper.reset();  // finishes its file
    }
}

void OxaDeviceImpl::ReleasePools() {
    oxa_uint32 total = 0;
    for (OxaBufferImpl* buffer : m_freeBuffers) {
        total += static_cast<oxa_uint32>(buffer->GetSize());
        // The native handle is reached through the wrapper, so it is given back before the wrapper
        // is deleted.
        ReleaseBufferInternal(buffer->GetNative());
        delete buffer;
    }
    for (OxaImageImpl* image : m_freeImages) {
        total += static_cast<oxa_uint32>(image->GetSlicePitch());
        ReleaseImageInternal(image->GetNative());
        delete image;
    }
    if (total != 0)
        OxaTrace(kDeviceTraceFile, __LINE__, qor::QOR_TRACE_INFO, L"QOR_FACILITY",
                 L"L\"Total cache size used : %d bytes\"", static_cast<int>(total));
    m_freeBuffers.clear();
    m_freeImages.clear();
}

OxaResult OxaDeviceImpl::FlushQueue() {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::FlushQueue));
    if (m_pQORDeviceCompute) m_pQORDeviceCompute->FlushQueue();
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::WaitForCopiesToHost(const void* dst) {
    if (!m_pQORDeviceCompute) return OxaResult::Ok;
    return m_pQORDeviceCompute->WaitForCopiesToHost(dst) == qor::QOR_OK ? OxaResult::Ok : OxaResult::Fail;
}

OxaResult OxaDeviceImpl::FinishQueue() {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::FinishQueue));
    if (m_pQORDeviceCompute) m_pQORDeviceCompute->FinishQueue();
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::BeginSideWork() {
    if (!m_pQORDeviceCompute) return OxaResult::Ok;
    // Side work that could not begin leaves the device on its main queue.
    if (m_pQORDeviceCompute->BeginSideWork() != qor::QOR_OK) return OxaResult::Fail;
    ++m_sideBegun;
    m_onSide = true;
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::EndSideWork() {
    if (!m_pQORDeviceCompute) return OxaResult::Ok;
    // Cleared before the framework answers, so the device counts as back on its main queue even
    // when ending fails.
    m_onSide = false;
    return m_pQORDeviceCompute->EndSideWork() == qor::QOR_OK ? OxaResult::Ok : OxaResult::Fail;
}

OxaResult OxaDeviceImpl::JoinSideWork() {
    // Side work runs in order: within it there is nothing to join.
    if (!m_pQORDeviceCompute || m_onSide) return OxaResult::Ok;
    if (m_pQORDeviceCompute->JoinSideWork() != qor::QOR_OK) return OxaResult::Fail;
    // Moved forward only after a successful join, so that after a failure the next reuse tries to
    // join again.
    m_sideJoined = m_sideBegun;
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::JoinBeforeReuse(oxa_uint64 releasedDuring) {
    // With 3 side works begun and the last join at 2, an item tagged 3 joins first, while one
    // tagged 2 or 0 is reused at once.
    return releasedDuring > m_sideJoined ? JoinSideWork() : OxaResult::Ok;
}

OxaResult OxaDeviceImpl::SetDumpFolder(const wchar_t* folder) {
    // GetKernel reads the folder only while it builds a slot, so kernels already built keep the
    // dumper they have, or go on without one. Null counts as empty and gives later kernels no
    // dumper.
    m_dumpFolder = folder ? folder : L"";
    return OxaResult::Ok;
}

}  // namespace oxa
