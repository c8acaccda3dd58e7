/*
 * Runs one OpenCL kernel on its device's queue: arguments are stored in the cl_kernel by SetArg,
 * then Execute rounds the range to the work-group size and enqueues it. Arguments stay set between
 * launches, so only changed ones need setting again. SetArg and Execute first ask the device's
 * Faults(), and a result other than QOR_OK goes back to the caller before OpenCL is called.
 */
#include "compute/cl_kernel.h"

#include "compute/compute_trace.h"

namespace qor::detail {

ClKernel::ClKernel(ClDeviceImpl* device, ClKernelHandle kernel, const ProgramEntry& entry)
    : m_device(device), m_kernel(std::move(kernel)), m_entry(entry) {}

QOR_RESULT ClKernel::SetArg(qor_uint32 index, qor_size size, const void* data) {
    if (const QOR_RESULT fault = m_device->Faults().Next(QORStandinCall::ArgumentSet); fault != QOR_OK) return fault;
    // OpenCL copies the size bytes at data during the call, so the caller may reuse them at once.
    return ClFailed(clSetKernelArg(m_kernel.Get(), index, size, data), "clSetKernelArg") ? QOR_INVALID_ARGUMENT
                                                                                          : QOR_OK;
}

QOR_RESULT ClKernel::GetCompileWorkgroupSize(qor_size local[3]) {
    if (!local) return QOR_INVALID_POINTER;
    size_t size[3] = {0, 0, 0};
    if (ClFailed(clGetKernelWorkGroupInfo(m_kernel.Get(), nullptr, CL_KERNEL_COMPILE_WORK_GROUP_SIZE, sizeof(size),
                                          size, nullptr),
                 "clGetKernelWorkGroupInfo"))
        return QOR_FAIL;
    for (int i = 0; i < 3; ++i) local[i] = size[i];
    return QOR_OK;
}

QOR_RESULT ClKernel::Execute(qor_uint32 dims, const qor_size* offset, const qor_size* global, const qor_size* local) {
    if (const QOR_RESULT fault = m_device->Faults().Next(QORStandinCall::Launch); fault != QOR_OK) return fault;
    if (!global) return QOR_INVALID_POINTER;
    if (dims < 1 || dims > 3) return QOR_INVALID_ARGUMENT;
    size_t group[3] = {0, 0, 0};
    bool haveGroup = local != nullptr;
    // One zero among the first dims entries discards the whole local size, not just that
    // dimension.
    for (qor_uint32 i = 0; haveGroup && i < dims; ++i) haveGroup = local[i] != 0;
    if (haveGroup) {
        for (qor_uint32 i = 0; i < dims; ++i) group[i] = local[i];
    } else if (GetCompileWorkgroupSize(group) == QOR_OK) {
        // A kernel that declares no work-group size reports 0, 0, 0. The group then stays unset,
        // OpenCL picks one, and global is passed unrounded.
        haveGroup = group[0] != 0;
    }
    size_t rounded[3] = {0, 0, 0};
    for (qor_uint32 i = 0; i < dims; ++i) {
        if (global[i] == 0) return QOR_OK;  // nothing to run
        // With global 100 and group 16 this gives (100 + 15) / 16 * 16 = 112, so the kernel also
        // runs for ids 100 to 111 and has to cope with them.
        rounded[i] = haveGroup ? (global[i] + group[i] - 1) / group[i] * group[i] : global[i];
    }
    // The call only queues the work: QOR_OK does not mean that the kernel has run. A null offset
    // starts the ids at 0.
    const cl_int err = clEnqueueNDRangeKernel(m_device->Queue(), m_kernel.Get(), dims, offset, rounded,
                                              haveGroup ? group : nullptr, 0, nullptr, nullptr);
    if (ClFailed(err, "clEnqueueNDRangeKernel")) return QOR_FAIL;
    m_device->NoteQueued(false);
    return QOR_OK;
}

}  // namespace qor::detail
