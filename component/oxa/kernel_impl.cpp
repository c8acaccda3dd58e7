/*
 * Turns each kernel call into a call on the device, adding the kernel's id so the device knows
 * which kernel is meant. No argument is kept or checked here, and the device's result is returned
 * unchanged, so the meaning of a bad index or a null image is settled there.
 */
#include "oxa/kernel_impl.h"

#include "oxa/device_impl.h"

namespace oxa {

OxaResult OxaKernelImpl::SetArgImage(oxa_uint32 index, OxaImage* image, const OxaInOut& inOut) {
    return m_device->SetKernelArgImage(m_id, index, image, inOut);
}
OxaResult OxaKernelImpl::SetArgImageAs(oxa_uint32 index, OxaImage* image, const OxaChannelOrder& order,
                                       const OxaChannelType& type, const OxaInOut& inOut) {
    // The order and type describe how this one binding views the image; the image object itself is
    // not altered here.
    return m_device->SetKernelArgImageAs(m_id, index, image, order, type, inOut);
}
OxaResult OxaKernelImpl::SetArgImageAsBuffer(oxa_uint32 index, OxaImage* image, const OxaInOut& inOut) {
    return m_device->SetKernelArgImageAsBuffer(m_id, index, image, inOut);
}
OxaResult OxaKernelImpl::SetArgBuffer(oxa_uint32 index, OxaBuffer* buffer, const OxaInOut& inOut) {
    return m_device->SetKernelArgBuffer(m_id, index, buffer, inOut);
}
OxaResult OxaKernelImpl::SetArgInt(oxa_uint32 index, oxa_int32 value) {
    return m_device->SetKernelArgInt(m_id, index, value);
}
OxaResult OxaKernelImpl::SetArgInt(oxa_uint32 index, oxa_uint32 value) {
    return m_device->SetKernelArgInt(m_id, index, value);
}
OxaResult OxaKernelImpl::SetArgFloat(oxa_uint32 index, oxa_float value) {
    return m_device->SetKernelArgFloat(m_id, index, value);
}
OxaResult OxaKernelImpl::SetArg(oxa_uint32 index, qor_size size, const void* data) {
    return m_device->SetKernelArg(m_id, index, size, data);
}
OxaResult OxaKernelImpl::GetCompileWorkgroupSize(qor_size local[3]) {
    return m_device->GetCompileWorkgroupSize(m_id, local);
}
OxaResult OxaKernelImpl::Execute(oxa_uint32 dims, const qor_size* offset, const qor_size* global,
                                 const qor_size* local) {
    // Offset, global and local go on as given, nulls included; nothing is filled in from
    // GetCompileWorkgroupSize.
    return m_device->ExecuteKernel(m_id, dims, offset, global, local);
}

}  // namespace oxa
