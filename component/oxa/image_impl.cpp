/*
 * Implements transfers, fills and copies by checking arguments against the stored size and passing
 * an origin and region to the device, which works on the native handle. Lock and Unlock build on
 * the host copies: Lock downloads the image into a shadow block, and Unlock uploads it again if
 * the lock included writing. Zero goes through Fill, Clone through a device allocation and Copy.
 * When the last reference goes, the image returns to the device.
 */
#include "oxa/image_impl.h"

#include <algorithm>
#include <new>

#include "oxa/device_impl.h"
#include "oxa/interface_helpers.h"

namespace oxa {
namespace {

// True when [x, x + w) lies inside [0, limit) and w > 0.
bool SpanInside(oxa_int x, oxa_int w, oxa_int limit) { return x >= 0 && w > 0 && x < limit && w <= limit - x; }

}  // namespace

// Only stores its arguments. The device is a plain pointer with no reference taken here, so it
// must outlive the image.
OxaImageImpl::OxaImageImpl(OxaDeviceImpl* device, OxaChannelOrder order, OxaChannelType type, oxa_int32 width,
                           oxa_int32 height, oxa_int32 pitch, oxa_int32 slicePitch, oxa_int32 pixelSize,
                           OxaImageHandle* handle, bool attached)
    : m_device(device), m_handle(handle), m_order(order), m_type(type), m_width(width), m_height(height),
      m_pitch(pitch), m_slicePitch(slicePitch), m_pixelSize(pixelSize), m_attached(attached) {}

OxaResult OxaImageImpl::CopyToHost(const OxaSync& sync, void* dst, qor_size, oxa_int pitch) {
    if (!dst) return OxaResult::InvalidPointer;
    // A host row must hold all its pixels: 1920 pixels of 4 bytes need a pitch of at least 7680.
    // Negative pitches fail here too.
    if (pitch < m_width * m_pixelSize) return OxaResult::InvalidArgument;
    const qor_size origin[3] = {0, 0, 0};
    const qor_size region[3] = {static_cast<qor_size>(m_width), static_cast<qor_size>(m_height), 1};
    return m_device->CopyImageToHost(dst, m_handle, origin, region, static_cast<qor_size>(pitch),
                                     sync == OxaSync::Blocking);
}

OxaResult OxaImageImpl::CopyFromHost(const OxaSync& sync, const void* src, qor_size, oxa_int pitch) {
    if (!src) return OxaResult::InvalidPointer;
    if (pitch < m_width * m_pixelSize) return OxaResult::InvalidArgument;
    const qor_size origin[3] = {0, 0, 0};
    const qor_size region[3] = {static_cast<qor_size>(m_width), static_cast<qor_size>(m_height), 1};
    return m_device->CopyImageFromHost(m_handle, origin, src, region, static_cast<qor_size>(pitch),
                                       sync == OxaSync::Blocking);
}

OxaResult OxaImageImpl::Lock(const OxaLock& lock, void** ptr, oxa_int pitch) {
    if (!ptr) return OxaResult::InvalidPointer;
    *ptr = nullptr;
    // A second locker would free the first one's shadow while it is in use.
    if (m_shadow) return OxaResult::Fail;
    // A pitch of 0 takes the image's own pitch; the one chosen is kept for Unlock, which must read
    // the shadow with the same row length.
    const oxa_int lockPitch = pitch != 0 ? pitch : GetPitch();
    if (lockPitch < m_width * m_pixelSize) return OxaResult::InvalidArgument;
    m_shadow.reset(new (std::nothrow) oxa_uint8[static_cast<qor_size>(m_height) * static_cast<qor_size>(lockPitch)]);
    if (!m_shadow) return OxaResult::OutOfMemory;
    // Downloads even for a write-only lock: Unlock uploads the whole shadow, so pixels the caller
    // left alone must already be in it. Blocking, because the caller may use the pointer at once.
    const OxaResult copied = CopyToHost(OxaSync::Blocking, m_shadow.get(), 0, lockPitch);
    if (copied != OxaResult::Ok) {
        // A set m_shadow means locked, so leaving it here would make later Lock calls fail.
        m_shadow.reset();
        return copied;
    }
    m_lockMode = lock;
    m_lockPitch = lockPitch;
    *ptr = m_shadow.get();
    return OxaResult::Ok;
}

OxaResult OxaImageImpl::Unlock() {
    if (!m_shadow) return OxaResult::InvalidPointer;
    OxaResult result = OxaResult::Ok;
    // Blocking, because the shadow is freed right after. That happens even when the upload fails,
    // so the image ends up unlocked either way and the result reports the failure.
    if (HasBits(m_lockMode, OxaLock::Write)) result = CopyFromHost(OxaSync::Blocking, m_shadow.get(), 0, m_lockPitch);
    m_shadow.reset();
    m_lockPitch = 0;
    return result;
}

OxaResult OxaImageImpl::Zero() {
    const oxa_float zeros[4] = {0, 0, 0, 0};
    return Fill(0, 0, m_width, m_height, zeros);
}

OxaResult OxaImageImpl::Fill(oxa_int x, oxa_int y, oxa_int width, oxa_int height, const void* color) {
    if (!color) return OxaResult::InvalidPointer;
    // A width or height of 0 stands for the full extent, and the region is later clipped at the
    // image edge. On a 1920-wide image, x 1900 with width 0 becomes 1920, then min(1920, 20) = 20.
    if (width == 0) width = m_width;
    if (height == 0) height = m_height;
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || width < 0 || height < 0)
        return OxaResult::InvalidArgument;
    const qor_size origin[3] = {static_cast<qor_size>(x), static_cast<qor_size>(y), 0};
    const qor_size region[3] = {static_cast<qor_size>(std::min(width, m_width - x)),
                                static_cast<qor_size>(std::min(height, m_height - y)), 1};
    return m_device->FillImage(m_handle, origin, region, color);
}

OxaResult OxaImageImpl::Copy(OxaImage* dst) {
    if (!dst) return OxaResult::NoInterface;
    // The region is dst's size, so this image must cover it. Copying 1920x1080 into 1280x720 takes
    // the top left 1280x720 pixels without scaling.
    if (dst->GetWidth() > m_width || dst->GetHeight() > m_height) return OxaResult::Fail;
    const qor_size origin[3] = {0, 0, 0};
    const qor_size region[3] = {static_cast<qor_size>(dst->GetWidth()), static_cast<qor_size>(dst->GetHeight()), 1};
    return m_device->CopyImage(static_cast<OxaImageImpl*>(dst)->GetNative(), origin, m_handle, origin, region);
}

OxaResult OxaImageImpl::CopyRegion(oxa_int srcX, oxa_int srcY, oxa_int width, oxa_int height, OxaImage* dst,
                                   oxa_int dstX, oxa_int dstY) {
    if (!dst) return OxaResult::NoInterface;
    if (dst->GetWidth() > m_width || dst->GetHeight() > m_height) return OxaResult::Fail;
    // Unlike Fill, nothing is clipped: on a 100-wide source, srcX 90 with width 10 is accepted,
    // while width 11 gives InvalidArgument.
    if (!SpanInside(srcX, width, m_width) || !SpanInside(srcY, height, m_height) ||
        !SpanInside(dstX, width, dst->GetWidth()) || !SpanInside(dstY, height, dst->GetHeight()))
        return OxaResult::InvalidArgument;
    const qor_size dstOrigin[3] = {static_cast<qor_size>(dstX), static_cast<qor_size>(dstY), 0};
    const qor_size srcOrigin[3] = {static_cast<qor_size>(srcX), static_cast<qor_size>(srcY), 0};
    const qor_size region[3] = {static_cast<qor_size>(width), static_cast<qor_size>(height), 1};
    // The device takes the destination handle and origin before the source ones. The cast is
    // unchecked, so dst must be an OxaImageImpl.
    return m_device->CopyImage(static_cast<OxaImageImpl*>(dst)->GetNative(), dstOrigin, m_handle, srcOrigin, region);
}

OxaImage* OxaImageImpl::Clone() {
    OxaImage* clone = nullptr;
    if (m_device->AllocImage(m_order, m_type, OxaTilingMode::Linear, OxaMemoryFlags::ReadWrite, m_width, m_height,
                             &clone) != OxaResult::Ok)
        return nullptr;
    if (Copy(clone) != OxaResult::Ok) {
        // The clone already carries the caller's reference, which has to be given up here or the
        // image would leak.
        clone->Release();
        return nullptr;
    }
    return clone;
}

bool OxaImageImpl::OnLastRelease() {
    // No member may be touched after this call, as the device may destroy an attached image in it.
    m_device->ReleaseImage(this);
    return false;
}

OxaImage* QueryImageInterface(OxaInterface* obj) { return OxaQueryInterface<OxaImage>(obj); }

}  // namespace oxa
