// A device buffer backed by a framework buffer, pooled by its device.
#pragma once

#include <memory>

#include "oxa/buffer.h"
#include "oxa/handles.h"

namespace oxa {

class OxaDeviceImpl;

class OxaBufferImpl : public OxaInterfaceImpl<OxaBuffer> {
public:
    OxaBufferImpl(OxaDeviceImpl* device, OxaBufferHandle* handle, qor_size size);

    OxaMemoryFlags GetMemoryFlags() override { return OxaMemoryFlags::ReadWrite; }
    qor_size GetSize() override { return m_size; }
    OxaResult CopyToHost(const OxaSync& sync, qor_size size, void* dst) override;
    OxaResult CopyFromHost(const OxaSync& sync, qor_size size, const void* src) override;
    // A second Lock while locked gives 1.
    OxaResult Lock(const OxaLock& lock, void** ptr) override;
    OxaResult Unlock() override;
    OxaResult Zero() override;
    OxaResult Fill(qor_size offset, qor_size size, const void* pattern, qor_size patternSize) override;
    OxaResult Copy(OxaBuffer* dst) override;
    OxaResult CopyRegion(qor_size srcOffset, qor_size size, OxaBuffer* dst, qor_size dstOffset) override;
    OxaBuffer* Clone(const OxaMemoryFlags& flags) override;
    // Hands the buffer back to the device's pool.
    bool OnLastRelease() override;

    virtual OxaBufferHandle* GetNative() { return m_handle; }
    // The side work unjoined when the buffer went back to the pool (0: none).
    oxa_uint64 ReleasedDuring() const { return m_releasedDuring; }
    void SetReleasedDuring(oxa_uint64 sideWork) { m_releasedDuring = sideWork; }

private:
    OxaBufferHandle* m_handle;  // freed by the device
    qor_size m_size;
    std::unique_ptr<oxa_uint8[]> m_shadow;
    OxaLock m_lockMode = OxaLock::Read;
    OxaDeviceImpl* m_device;
    oxa_uint64 m_releasedDuring = 0;
};

}  // namespace oxa
