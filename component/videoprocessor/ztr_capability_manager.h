// Asks the graphics driver, through its private video-processor extension,
// which picture-quality features it supports.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "qor/driver_dx11_video.h"
#include "qor/driver_dx9_video.h"
#include "qor/runtime.h"

namespace qor {

extern const QORGuid ZTRExtensionGuid;

class ZTRCapabilityManagerImpl {
public:
    ZTRCapabilityManagerImpl();
    virtual ~ZTRCapabilityManagerImpl();
    ZTRCapabilityManagerImpl(const ZTRCapabilityManagerImpl&) = delete;
    ZTRCapabilityManagerImpl& operator=(const ZTRCapabilityManagerImpl&) = delete;

    // True when the name is in the table and not marked never supported.
    virtual bool HasCapability(const wchar_t* name);
    // Always-supported names: true; others: true when a type-2 answer has the
    // name's code and shares a bit with its mask.
    virtual bool IsCapabilitySupported(const wchar_t* name);

    // version 90 or 91: device is a Direct3D 9 device handle, 110 or 111 a
    // Direct3D 11 one. Stores the size, interlacing and the driver's form of the
    // deinterlacing mode, (re)creates the driver objects of that kind and runs
    // the five queries. QOR_NO_DEVICE for another version or a failed set-up,
    // QOR_INVALID_ARGUMENT for an unknown mode of interlaced content (set up,
    // but not queried), QOR_FAIL when a query call failed, else QOR_OK.
    QOR_RESULT Update(void* device, qor_int32 version, qor_uint32 width, qor_uint32 height, bool interlaced,
                      qor_int32 mode);

private:
    class QueryObject {
    public:
        virtual ~QueryObject() = default;
        // True when the driver call failed.
        virtual bool Query(void* header) = 0;
    };
    class QueryObjectDX9;
    class QueryObjectDX11;

    struct ModuleRelease {
        void operator()(platform::Module* module) const { platform::FreeLibrary(module); }
    };

    bool SetupDX9(void* device);
    bool SetupDX11(void* device);
    // These give the failing call's result and its source line.
    platform::DriverResult PickDX9DeviceGuid(const platform::DXVA2VideoDesc& desc, QORGuid* guid, int* line);
    platform::DriverResult PickRateConversion(platform::ID3D11VideoProcessorEnumerator* enumerator,
                                              qor_uint32* index, int* line);
    void ReleaseDX9();
    QOR_RESULT RunQueries();

    QORCriticalSection m_lock;
    qor_uint32 m_width = 1;
    qor_uint32 m_height = 1;
    bool m_interlaced = false;
    qor_uint32 m_mode = 0;
    std::unique_ptr<platform::Module, ModuleRelease> m_dxva2;
    QORPtr<platform::IDirectXVideoProcessor> m_dx9Processor;
    QORPtr<platform::IDirectXVideoProcessorService> m_dx9Service;
    QORPtr<platform::IDirect3DSurface9> m_dx9QuerySurface;
    QORPtr<platform::ID3D11VideoContext> m_dx11VideoContext;
    QORPtr<platform::ID3D11VideoProcessor> m_dx11Processor;
    // Answer bytes of query types 1 to 5, at index type - 1, whole records only.
    std::array<std::vector<std::uint8_t>, 5> m_results;
};

}  // namespace qor
