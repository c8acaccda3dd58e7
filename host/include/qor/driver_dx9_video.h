// The Direct3D 9 video-processing interfaces of the stand-in graphics driver,
// reached through the "DXVA2CreateVideoService" export of "dxva2.dll".
#pragma once

#include "qor/driver_platform.h"
#include "qor/interface.h"

namespace qor::platform {

// Four-character surface format codes.
constexpr qor_uint32 FourCC(char a, char b, char c, char d) {
    return static_cast<qor_uint32>(static_cast<unsigned char>(a)) |
           static_cast<qor_uint32>(static_cast<unsigned char>(b)) << 8 |
           static_cast<qor_uint32>(static_cast<unsigned char>(c)) << 16 |
           static_cast<qor_uint32>(static_cast<unsigned char>(d)) << 24;
}
constexpr qor_uint32 kFormatNV12 = FourCC('N', 'V', '1', '2');

// Surface kinds of CreateSurface.
constexpr qor_uint32 kSurfaceVideoProcessorRenderTarget = 1;

struct DXVA2VideoDesc {
    qor_uint32 SampleWidth;
    qor_uint32 SampleHeight;
    qor_uint32 SampleFormat;  // packed frame layout, chroma siting, range, primaries
    qor_uint32 Format;
};

struct DXVA2VideoProcessorCaps {
    qor_uint32 InputPool;  // memory pool of the processor's input surfaces
};

struct DXVA2BackgroundColor {
    std::uint16_t Y;
    std::uint16_t Cb;
    std::uint16_t Cr;
    std::uint16_t Alpha;
};

struct DXVA2FilterValues {
    qor_uint32 Level;
    qor_uint32 Threshold;
};

struct DXVA2VideoProcessBltParams {
    DXVA2BackgroundColor BackgroundColor;
    float Contrast;
    float Saturation;
    DXVA2FilterValues NoiseFilterLuma;
};

struct DXVA2VideoSample {
    qor_int64 Start;
    qor_int64 End;
    class IDirect3DSurface9* SrcSurface;
};

class IDirect3DSurface9 : public QORInterface {};

class IDirectXVideoProcessor : public QORInterface {
public:
    virtual DriverResult VideoProcessBlt(IDirect3DSurface9* renderTarget, const DXVA2VideoProcessBltParams* params,
                                         const DXVA2VideoSample* samples, qor_uint32 sampleCount,
                                         void* completion) = 0;
};

class IDirectXVideoProcessorService : public QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0xFC51A552, 0xD5E7, 0x11D9, {0xAF, 0x55, 0x00, 0x05, 0x4E, 0x43, 0xFF, 0x02}};
        return id;
    }
    // The arrays these two return are freed with CoTaskMemFree.
    virtual DriverResult GetVideoProcessorDeviceGuids(const DXVA2VideoDesc* desc, qor_uint32* count,
                                                      QORGuid** guids) = 0;
    virtual DriverResult GetVideoProcessorRenderTargets(const QORGuid& device, const DXVA2VideoDesc* desc,
                                                        qor_uint32* count, qor_uint32** formats) = 0;
    virtual DriverResult GetVideoProcessorCaps(const QORGuid& device, const DXVA2VideoDesc* desc,
                                               qor_uint32 renderTargetFormat, DXVA2VideoProcessorCaps* caps) = 0;
    virtual DriverResult CreateSurface(qor_uint32 width, qor_uint32 height, qor_uint32 backBuffers,
                                       qor_uint32 format, qor_uint32 pool, qor_uint32 usage, qor_uint32 kind,
                                       IDirect3DSurface9** out, void* sharedHandle) = 0;
    virtual DriverResult CreateVideoProcessor(const QORGuid& device, const DXVA2VideoDesc* desc,
                                              qor_uint32 renderTargetFormat, qor_uint32 maxSubStreams,
                                              IDirectXVideoProcessor** out) = 0;
};

// The export "DXVA2CreateVideoService": the service of that id for a
// Direct3D 9 device handle, one reference handed to the caller.
using DXVA2CreateVideoServiceFn = DriverResult (*)(void* device, const QORGuid& id, void** out);

}  // namespace qor::platform
