// Creation of the driver objects that carry the capability queries.
#include <cwchar>
#include <iterator>
#include <string>

#include "videoprocessor/ztr_capability_manager.h"

namespace qor {

namespace {

using platform::DriverResult;

constexpr qor_uint32 kContentSampleFormat = 0x801503;  // field-interleaved even first, siting 5, range 1, primaries 2
constexpr qor_uint32 kProcessorSubStreams = 10;

// "Failed, hr: <hex> in <source> at line <n>" for an attached debugger.
void ReportFailure(DriverResult hr, int line) {
    // Room for eight hex digits and the terminator, enough for a 32-bit result. The unsigned cast
    // prints a negative code by its bit pattern: -2147467259 appears as 80004005.
    wchar_t hex[9];
    std::swprintf(hex, std::size(hex), L"%x", static_cast<unsigned>(hr));
    const std::wstring text = std::wstring(L"Failed") + L", hr: " + hex + L" in " +
                              L"impl/components/VideoProcessor/ztr/ZTRCapabilityManager" + L" at line " +
                              std::to_wstring(line) + L"\n";
    platform::OutputDebugStringW(text.c_str());
}

// Reports a failed set-up step; always false.
bool Failed(DriverResult hr, int line) {
    ReportFailure(hr, line);
    return false;
}

// Frees a driver-returned array when it goes out of scope.
template <class T>
struct TaskArray {
    // Starts null so that the destructor has a valid argument for CoTaskMemFree when the driver
    // call fails before filling it.
    T* items = nullptr;
    qor_uint32 count = 0;
    ~TaskArray() { platform::CoTaskMemFree(items); }
};

}  // namespace

// The interfaces are dropped before the module, because their code lives in dxva2.dll and
// releasing them after it is unloaded would call into unmapped memory.
void ZTRCapabilityManagerImpl::ReleaseDX9() {
    m_dx9Processor.Reset();
    m_dx9QuerySurface.Reset();
    m_dx9Service.Reset();
    m_dxva2.reset();
}

// Walks the processor devices in the driver's order and takes the first that can render to NV12.
// It needs m_dx9Service to be set. *guid is written on success alone, while *line follows the
// current call so that the caller can report the one that failed.
DriverResult ZTRCapabilityManagerImpl::PickDX9DeviceGuid(const platform::DXVA2VideoDesc& desc, QORGuid* guid,
                                                      int* line) {
    TaskArray<QORGuid> guids;
    *line = __LINE__ + 1;
    DriverResult hr = m_dx9Service->GetVideoProcessorDeviceGuids(&desc, &guids.count, &guids.items);
    // Both loops test hr, so a failing render-target call ends the whole search instead of moving
    // on to the next device.
    for (qor_uint32 i = 0; hr >= 0 && i < guids.count && guids.items; ++i) {
        TaskArray<qor_uint32> formats;
        *line = __LINE__ + 1;
        hr = m_dx9Service->GetVideoProcessorRenderTargets(guids.items[i], &desc, &formats.count, &formats.items);
        for (qor_uint32 f = 0; hr >= 0 && f < formats.count && formats.items; ++f) {
            if (formats.items[f] == platform::kFormatNV12) {
                *guid = guids.items[i];
                return platform::kDriverOk;
            }
        }
    }
    if (hr < 0) return hr;
    *line = __LINE__;
    // The driver calls succeeded but no device offers NV12, or there was no device at all; either
    // is treated as a failed set-up.
    return platform::kDriverFail;
}

// Builds the Direct3D 9 query objects in dependency order: module, service, surface, processor. A
// failing step leaves the earlier ones in their members, and the next call clears them if the
// service had been made.
bool ZTRCapabilityManagerImpl::SetupDX9(void* device) {
    QORLock lock(m_lock);
    if (m_dx9Service) ReleaseDX9();
    // ReleaseDX9 also unloads the module, so it is loaded again here. If an earlier attempt
    // stopped before making a service, the module is still loaded and gets reused.
    if (!m_dxva2) m_dxva2.reset(platform::LoadLibraryW(L"dxva2.dll"));
    if (!m_dxva2) return Failed(platform::kDriverFail, __LINE__);
    const auto create = reinterpret_cast<platform::DXVA2CreateVideoServiceFn>(
        platform::GetProcAddress(m_dxva2.get(), "DXVA2CreateVideoService"));
    // A module without the export cannot make the service.
    if (!create) return Failed(platform::kDriverFail, __LINE__);

    void* service = nullptr;
    if (const DriverResult hr = create(device, platform::IDirectXVideoProcessorService::IID(), &service); hr < 0)
        return Failed(hr, __LINE__);
    m_dx9Service = QORPtr<platform::IDirectXVideoProcessorService>(
        static_cast<platform::IDirectXVideoProcessorService*>(service), false);

    const platform::DXVA2VideoDesc content{m_width, m_height, kContentSampleFormat, platform::kFormatNV12};
    QORGuid processorDevice{};
    int line = 0;
    // The chosen device serves to find a memory pool for the query surface; the processor itself
    // is created further down under ZTRExtensionGuid.
    if (const DriverResult hr = PickDX9DeviceGuid(content, &processorDevice, &line); hr < 0) return Failed(hr, line);
    platform::DXVA2VideoProcessorCaps caps{};
    if (const DriverResult hr =
            m_dx9Service->GetVideoProcessorCaps(processorDevice, &content, platform::kFormatNV12, &caps);
        hr < 0)
        return Failed(hr, __LINE__);
    // QueryObjectDX9 needs a real render target for its blit, so the surface takes the pool the
    // processor device reports for its input.
    if (const DriverResult hr =
            m_dx9Service->CreateSurface(m_width, m_height, 0, platform::kFormatNV12, caps.InputPool, 0,
                                        platform::kSurfaceVideoProcessorRenderTarget, &m_dx9QuerySurface, nullptr);
        hr < 0)
        return Failed(hr, __LINE__);
    // The extension processor is described as 1 by 1, because the size being asked about travels
    // in the query input rather than in this description.
    const platform::DXVA2VideoDesc minimal{1, 1, 0, platform::kFormatNV12};
    return m_dx9Service->CreateVideoProcessor(ZTRExtensionGuid, &minimal, 0, kProcessorSubStreams,
                                              &m_dx9Processor) >= 0;
}

// Prefers the first mode with adaptive deinterlacing and at least two past frames, and falls back
// to the last mode. With three modes and no match, *index becomes 2.
DriverResult ZTRCapabilityManagerImpl::PickRateConversion(platform::ID3D11VideoProcessorEnumerator* enumerator,
                                                          qor_uint32* index, int* line) {
    platform::D3D11VideoProcessorCaps caps{};
    *line = __LINE__ + 1;
    if (const DriverResult hr = enumerator->GetVideoProcessorCaps(&caps); hr < 0) return hr;
    // No rate-conversion mode at all: no processor can be made.
    *line = __LINE__ + 1;
    // Without this test the fallback below would compute 0 - 1 in unsigned arithmetic and return a
    // huge index.
    if (caps.RateConversionCapsCount == 0) return platform::kDriverFail;
    for (qor_uint32 i = 0; i < caps.RateConversionCapsCount; ++i) {
        platform::D3D11VideoProcessorRateConversionCaps rate{};
        *line = __LINE__ + 1;
        if (const DriverResult hr = enumerator->GetVideoProcessorRateConversionCaps(i, &rate); hr < 0) return hr;
        if ((rate.ProcessorCaps & platform::kProcessorCapsDeinterlaceAdaptive) && rate.PastFrames >= 2) {
            *index = i;
            return platform::kDriverOk;
        }
    }
    *index = caps.RateConversionCapsCount - 1;
    return platform::kDriverOk;
}

// Works with local pointers and stores the context and processor together at the end. Since the
// old pair is dropped first, a failure on the way leaves both members null, not a mix of old and
// new.
bool ZTRCapabilityManagerImpl::SetupDX11(void* device) {
    QORLock lock(m_lock);
    if (m_dx11VideoContext) {
        m_dx11Processor.Reset();
        m_dx11VideoContext.Reset();
    }
    QORPtr<platform::ID3D11Device> d3d(platform::D3D11DeviceFromHandle(device), false);
    if (!d3d) return Failed(platform::kDriverInvalidArgument, __LINE__);
    QORPtr<QORInterface> immediate;
    d3d->GetImmediateContext(&immediate);
    // The video interfaces are optional extensions of the device and its immediate context, so
    // either query can come back empty and ends the set-up.
    QORPtr<platform::ID3D11VideoDevice> videoDevice = QORQuery<platform::ID3D11VideoDevice>(d3d.Get());
    if (!videoDevice) return Failed(platform::kDriverNoInterface, __LINE__);
    QORPtr<platform::ID3D11VideoContext> videoContext = QORQuery<platform::ID3D11VideoContext>(immediate.Get());
    if (!videoContext) return Failed(platform::kDriverNoInterface, __LINE__);

    // Input and output share one size and rate, so no scaling or rate change is described. The
    // content is given as interlaced whatever m_interlaced says; the real value goes into the
    // query input.
    const platform::D3D11VideoProcessorContentDesc content{platform::kFrameFormatInterlacedTopFieldFirst,
                                                           {60, 1},
                                                           m_width,
                                                           m_height,
                                                           {60, 1},
                                                           m_width,
                                                           m_height,
                                                           platform::kUsageOptimalQuality};
    QORPtr<platform::ID3D11VideoProcessorEnumerator> enumerator;
    if (const DriverResult hr = videoDevice->CreateVideoProcessorEnumerator(&content, &enumerator); hr < 0)
        return Failed(hr, __LINE__);
    qor_uint32 index = 0;
    int line = 0;
    if (const DriverResult hr = PickRateConversion(enumerator.Get(), &index, &line); hr < 0) return Failed(hr, line);
    QORPtr<platform::ID3D11VideoProcessor> processor;
    if (const DriverResult hr = videoDevice->CreateVideoProcessor(enumerator.Get(), index, &processor); hr < 0)
        return Failed(hr, __LINE__);
    m_dx11VideoContext = videoContext;
    m_dx11Processor = processor;
    return true;
}

}  // namespace qor
