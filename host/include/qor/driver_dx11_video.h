// The Direct3D 11 video interfaces of the stand-in graphics driver.
#pragma once

#include "qor/driver_platform.h"
#include "qor/interface.h"

namespace qor::platform {

constexpr qor_uint32 kFrameFormatProgressive = 0;
constexpr qor_uint32 kFrameFormatInterlacedTopFieldFirst = 1;
constexpr qor_uint32 kUsageOptimalQuality = 2;
// Processor capability of a rate-conversion mode: adaptive deinterlacing.
constexpr qor_uint32 kProcessorCapsDeinterlaceAdaptive = 0x4;

struct D3D11Rational {
    qor_uint32 Numerator;
    qor_uint32 Denominator;
};

struct D3D11VideoProcessorContentDesc {
    qor_uint32 InputFrameFormat;
    D3D11Rational InputFrameRate;
    qor_uint32 InputWidth;
    qor_uint32 InputHeight;
    D3D11Rational OutputFrameRate;
    qor_uint32 OutputWidth;
    qor_uint32 OutputHeight;
    qor_uint32 Usage;
};

struct D3D11VideoProcessorCaps {
    qor_uint32 RateConversionCapsCount;
};

struct D3D11VideoProcessorRateConversionCaps {
    qor_uint32 PastFrames;
    qor_uint32 ProcessorCaps;
};

class ID3D11VideoProcessor : public QORInterface {};

class ID3D11VideoProcessorEnumerator : public QORInterface {
public:
    virtual DriverResult GetVideoProcessorCaps(D3D11VideoProcessorCaps* caps) = 0;
    virtual DriverResult GetVideoProcessorRateConversionCaps(qor_uint32 index,
                                                             D3D11VideoProcessorRateConversionCaps* caps) = 0;
};

class ID3D11VideoDevice : public QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x10EC4D5B, 0x975A, 0x4689, {0xB9, 0xE4, 0xD0, 0xAA, 0xC3, 0x0F, 0xE3, 0x33}};
        return id;
    }
    virtual DriverResult CreateVideoProcessorEnumerator(const D3D11VideoProcessorContentDesc* desc,
                                                        ID3D11VideoProcessorEnumerator** out) = 0;
    virtual DriverResult CreateVideoProcessor(ID3D11VideoProcessorEnumerator* enumerator,
                                              qor_uint32 rateConversionIndex, ID3D11VideoProcessor** out) = 0;
};

class ID3D11VideoContext : public QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x61F21C45, 0x3C0E, 0x4A74, {0x9C, 0xEA, 0x67, 0x10, 0x0D, 0x9A, 0xD5, 0xE4}};
        return id;
    }
    virtual DriverResult VideoProcessorSetOutputExtension(ID3D11VideoProcessor* processor, const QORGuid* extension,
                                                          qor_uint32 size, void* data) = 0;
};

// A Direct3D 11 device; QueryInterface gives its ID3D11VideoDevice.
class ID3D11Device : public QORInterface {
public:
    // The immediate context, one reference handed to the caller; QueryInterface
    // gives its ID3D11VideoContext.
    virtual void GetImmediateContext(QORInterface** out) = 0;
};

// The driver's device object behind a framework Direct3D 11 device handle, one
// reference handed to the caller; null when the driver does not drive it.
ID3D11Device* D3D11DeviceFromHandle(void* handle);

}  // namespace qor::platform
