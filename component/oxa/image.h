// A device image: a two-dimensional array of pixels with a channel order and type.
#pragma once

#include "oxa/memory_types.h"
#include "oxa/object.h"

namespace oxa {

class OxaImage : public OxaInterface {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A0003, 0x0000, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x00, 0x00, 0x03}};
        return id;
    }
    virtual OxaChannelOrder GetChannelOrder() = 0;
    virtual OxaChannelType GetChannelType() = 0;
    virtual OxaTilingMode GetTilingMode() = 0;
    virtual OxaMemoryFlags GetMemoryFlags() = 0;
    virtual oxa_int32 GetPixelSize() = 0;  // bytes per pixel
    virtual oxa_int32 GetWidth() = 0;
    virtual oxa_int32 GetHeight() = 0;
    virtual oxa_int32 GetPitch() = 0;       // bytes per row
    virtual oxa_int32 GetSlicePitch() = 0;  // pitch x allocated rows
    virtual OxaResult CopyToHost(const OxaSync& sync, void* dst, qor_size size, oxa_int pitch) = 0;
    virtual OxaResult CopyFromHost(const OxaSync& sync, const void* src, qor_size size, oxa_int pitch) = 0;
    virtual OxaResult Lock(const OxaLock& lock, void** ptr, oxa_int pitch = 0) = 0;
    virtual OxaResult Unlock() = 0;
    virtual OxaResult Zero() = 0;
    virtual OxaResult Fill(oxa_int x, oxa_int y, oxa_int width, oxa_int height, const void* color) = 0;
    virtual OxaResult Copy(OxaImage* dst) = 0;
    virtual OxaResult CopyRegion(oxa_int srcX, oxa_int srcY, oxa_int width, oxa_int height, OxaImage* dst,
                                 oxa_int dstX, oxa_int dstY) = 0;
    // A new image with this one's pixels, carrying one reference; null on failure.
    virtual OxaImage* Clone() = 0;
};

// The image behind obj, null when it is none; no reference is added.
OxaImage* QueryImageInterface(OxaInterface* obj);

}  // namespace oxa
