// A device image: a one-plane framework surface, or a plane of a host surface (attached).
#pragma once

#include <memory>

#include "oxa/handles.h"
#include "oxa/image.h"

namespace oxa {

class OxaDeviceImpl;

class OxaImageImpl : public OxaInterfaceImpl<OxaImage> {
public:
    OxaImageImpl(OxaDeviceImpl* device, OxaChannelOrder order, OxaChannelType type, oxa_int32 width,
                 oxa_int32 height, oxa_int32 pitch, oxa_int32 slicePitch, oxa_int32 pixelSize,
                 OxaImageHandle* handle, bool attached);

    OxaChannelOrder GetChannelOrder() override { return m_order; }
    OxaChannelType GetChannelType() override { return m_type; }
    OxaTilingMode GetTilingMode() override { return OxaTilingMode::Linear; }
    OxaMemoryFlags GetMemoryFlags() override { return OxaMemoryFlags::ReadWrite; }
    oxa_int32 GetPixelSize() override { return m_pixelSize; }
    oxa_int32 GetWidth() override { return m_width; }
    oxa_int32 GetHeight() override { return m_height; }
    oxa_int32 GetPitch() override { return m_pitch; }
    oxa_int32 GetSlicePitch() override { return m_slicePitch; }
    // The whole image; the host memory holds height rows of pitch bytes.
    OxaResult CopyToHost(const OxaSync& sync, void* dst, qor_size size, oxa_int pitch) override;
    OxaResult CopyFromHost(const OxaSync& sync, const void* src, qor_size size, oxa_int pitch) override;
    // The shadow always holds the current pixels; a second Lock while locked gives 1.
    OxaResult Lock(const OxaLock& lock, void** ptr, oxa_int pitch = 0) override;
    OxaResult Unlock() override;
    OxaResult Zero() override;
    OxaResult Fill(oxa_int x, oxa_int y, oxa_int width, oxa_int height, const void* color) override;
    OxaResult Copy(OxaImage* dst) override;
    OxaResult CopyRegion(oxa_int srcX, oxa_int srcY, oxa_int width, oxa_int height, OxaImage* dst, oxa_int dstX,
                         oxa_int dstY) override;
    OxaImage* Clone() override;
    // Hands the image back to the device (pool, or destruction when attached).
    bool OnLastRelease() override;

    virtual OxaImageHandle* GetNative() { return m_handle; }
    virtual bool IsAttached() { return m_attached; }
    // The side work unjoined when the image went back to the pool (0: none).
    oxa_uint64 ReleasedDuring() const { return m_releasedDuring; }
    void SetReleasedDuring(oxa_uint64 sideWork) { m_releasedDuring = sideWork; }

private:
    OxaDeviceImpl* m_device;
    OxaImageHandle* m_handle;  // freed by the device
    OxaChannelOrder m_order;
    OxaChannelType m_type;
    oxa_int32 m_width, m_height, m_pitch, m_slicePitch, m_pixelSize;
    std::unique_ptr<oxa_uint8[]> m_shadow;
    oxa_int32 m_lockPitch = 0;
    OxaLock m_lockMode = OxaLock::ReadWrite;
    bool m_attached;
    oxa_uint64 m_releasedDuring = 0;
};

}  // namespace oxa
