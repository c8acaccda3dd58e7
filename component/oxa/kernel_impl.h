// A built kernel: forwards every operation to its device with its id.
#pragma once

#include "oxa/kernel.h"

namespace oxa {

// Declares the concrete kernel, which is no more than an id and a device pointer; its overrides
// pass both signed and unsigned values, images and buffers to that device.
class OxaDeviceImpl;

class OxaKernelImpl : public OxaKernel {
public:
    OxaKernelImpl(oxa_uint64 id, OxaDeviceImpl* device) : m_id(id), m_device(device) {}

    // The overrides repeat no default for inOut. Defaults follow the static type, so calls through
    // OxaKernelImpl must pass it, while calls through OxaKernel may omit it.
    OxaResult SetArgImage(oxa_uint32 index, OxaImage* image, const OxaInOut& inOut) override;
    OxaResult SetArgImageAs(oxa_uint32 index, OxaImage* image, const OxaChannelOrder& order,
                            const OxaChannelType& type, const OxaInOut& inOut) override;
    OxaResult SetArgImageAsBuffer(oxa_uint32 index, OxaImage* image, const OxaInOut& inOut) override;
    OxaResult SetArgBuffer(oxa_uint32 index, OxaBuffer* buffer, const OxaInOut& inOut) override;
    OxaResult SetArgInt(oxa_uint32 index, oxa_int32 value) override;
    OxaResult SetArgInt(oxa_uint32 index, oxa_uint32 value) override;
    OxaResult SetArgFloat(oxa_uint32 index, oxa_float value) override;
    OxaResult SetArg(oxa_uint32 index, qor_size size, const void* data) override;
    OxaResult GetCompileWorkgroupSize(qor_size local[3]) override;
    OxaResult Execute(oxa_uint32 dims, const qor_size* offset, const qor_size* global,
                      const qor_size* local) override;

    oxa_uint64 GetId() const { return m_id; }

private:
    oxa_uint64 m_id;
    // Plain pointer, no reference taken: the device must outlive each use of the kernel.
    OxaDeviceImpl* m_device;
};

}  // namespace oxa
