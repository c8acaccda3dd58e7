// A kernel of a registered program on one device (QORComputeKernel).
#pragma once

#include "compute/cl_device_impl.h"
#include "compute/program_registry.h"

namespace qor::detail {

class ClKernel final : public QORInterfaceImpl<QORComputeKernel> {
public:
    ClKernel(ClDeviceImpl* device, ClKernelHandle kernel, const ProgramEntry& entry);

    QOR_RESULT SetArg(qor_uint32 index, qor_size size, const void* data) override;
    QOR_RESULT GetCompileWorkgroupSize(qor_size local[3]) override;
    // A local size of null or with a zero takes the compile size when the
    // program declares one; global is rounded up to a multiple of local.
    QOR_RESULT Execute(qor_uint32 dims, const qor_size* offset, const qor_size* global,
                       const qor_size* local) override;
    const wchar_t* GetIdName() override { return m_entry.idName.c_str(); }

private:
    QORPtr<ClDeviceImpl> m_device;  // keeps the queue alive
    ClKernelHandle m_kernel;
    const ProgramEntry& m_entry;
};

}  // namespace qor::detail
