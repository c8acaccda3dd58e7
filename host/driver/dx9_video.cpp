// The driver's Direct3D 9 video-processing objects.
//
// Logged values per call: DXVA2CreateVideoService {device handle};
// GetVideoProcessorRenderTargets and GetVideoProcessorCaps {render target
// format, for the latter}; CreateSurface {width, height, back buffers, format,
// pool, usage, kind, shared handle, created surface}; CreateVideoProcessor
// {render target format, sub-streams, created processor}; VideoProcessBlt
// {processor, render target, sample count, completion, first sample's source
// surface, start, end}. Descriptions and blit parameters go to the record.
#include <cstdlib>
#include <cstring>

#include "driver_state.h"
#include "qor/driver_dx9_video.h"

namespace qor::platform {

namespace {

using standin::DriverCall;
using standin::detail::AppendBytes;
using standin::detail::DriverObject;
using standin::detail::HandOut;
using standin::detail::LoggedCall;

// Plays the Direct3D 9 side of the driver from the current script. DXVA2CreateVideoService hands
// out a Service, which lists processor GUIDs, formats and caps and creates Surface and Processor
// objects; a Processor made for the extension GUID then carries extension queries inside its blit
// parameters. Methods log their inputs first, then return a scripted failure if there is one, and
// only then check arguments. Service and its objects share no state: each call takes its own copy
// of the script, so a script change shows at the next call.
qor_uint64 Value(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The memory comes from malloc because the caller frees it with CoTaskMemFree, which calls free. T
// must be trivially copyable, as the items are copied as raw bytes. An empty list gives null, and
// no memory to free.
template <class T>
T* CopyToTaskMemory(const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    T* p = static_cast<T*>(std::malloc(sizeof(T) * items.size()));
    if (p) std::memcpy(p, items.data(), sizeof(T) * items.size());
    return p;
}

// Keeps none of its creation parameters; they are found only in the log entry of CreateSurface.
class Surface final : public DriverObject<IDirect3DSurface9> {};

class Processor final : public DriverObject<IDirectXVideoProcessor> {
public:
    explicit Processor(const QORGuid& device) : m_device(device) {}

    // Only the extension is served: the stand-in makes no pictures.
    DriverResult VideoProcessBlt(IDirect3DSurface9* renderTarget, const DXVA2VideoProcessBltParams* params,
                                 const DXVA2VideoSample* samples, qor_uint32 sampleCount, void* completion) override {
        LoggedCall call("IDirectXVideoProcessor::VideoProcessBlt");
        DriverCall& c = call.Call();
        // The log entry has four values without samples and seven with them. Only the first sample
        // is logged, however many are passed.
        c.values = {Value(this), Value(renderTarget), sampleCount, Value(completion)};
        // Both tests are needed before samples[0] is read: the count may be zero with a non-null
        // pointer, or the reverse.
        if (samples && sampleCount > 0)
            c.values.insert(c.values.end(), {Value(samples[0].SrcSurface), static_cast<qor_uint64>(samples[0].Start),
                                             static_cast<qor_uint64>(samples[0].End)});
        AppendBytes(c.record, params);
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        // A processor created for one of the script's listed GUIDs is valid but ends here; only
        // the extension GUID goes on.
        if (!renderTarget || !params || m_device != standin::kDriverExtensionGuid)
            return call.Return(kDriverInvalidArgument);
        qor_uint64 header = 0;
        static_assert(sizeof params->NoiseFilterLuma == sizeof header, "an address fills the luma noise filter");
        // The noise filter's bytes are not a filter value here but the address of the query
        // header. Copying them with memcpy avoids reading the field through a pointer of the wrong
        // type. An address of zero becomes a null header, which AnswerExtensionQuery refuses.
        std::memcpy(&header, &params->NoiseFilterLuma, sizeof header);
        return standin::detail::AnswerExtensionQuery(call, reinterpret_cast<void*>(static_cast<std::uintptr_t>(header)));
    }

private:
    // The GUID given to CreateVideoProcessor, fixed for the processor's life; it decides whether a
    // blit is served.
    const QORGuid m_device;
};

class Service final : public DriverObject<IDirectXVideoProcessorService> {
public:
    DriverResult GetVideoProcessorDeviceGuids(const DXVA2VideoDesc* desc, qor_uint32* count,
                                              QORGuid** guids) override {
        LoggedCall call("IDirectXVideoProcessorService::GetVideoProcessorDeviceGuids");
        AppendBytes(call.Call().record, desc);
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        if (!desc || !count || !guids) return call.Return(kDriverInvalidArgument);
        // One copy supplies both the count and the items, so they agree even if the script is
        // replaced meanwhile.
        const auto listed = standin::detail::CurrentScript().processorGuids;
        *count = static_cast<qor_uint32>(listed.size());
        *guids = CopyToTaskMemory(listed);
        return call.Return(kDriverOk);
    }

    // The script keys its format lists by the GUID's position in processorGuids. If the device is
    // third in that list, its formats are looked up under 2.
    DriverResult GetVideoProcessorRenderTargets(const QORGuid& device, const DXVA2VideoDesc* desc, qor_uint32* count,
                                                qor_uint32** formats) override {
        LoggedCall call("IDirectXVideoProcessorService::GetVideoProcessorRenderTargets");
        call.Call().guid = device;
        AppendBytes(call.Call().record, desc);
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        const standin::DriverScript script = standin::detail::CurrentScript();
        const std::size_t index = IndexOf(script, device);
        // An index equal to the list's size is IndexOf's answer for a GUID that is not listed.
        if (!desc || !count || !formats || index == script.processorGuids.size())
            return call.Return(kDriverInvalidArgument);
        // A listed GUID without a format entry is no error: the caller gets count 0, a null array
        // and kDriverOk.
        const auto found = script.renderTargets.find(index);
        const std::vector<qor_uint32> listed = found == script.renderTargets.end() ? std::vector<qor_uint32>{}
                                                                                   : found->second;
        *count = static_cast<qor_uint32>(listed.size());
        *formats = CopyToTaskMemory(listed);
        return call.Return(kDriverOk);
    }

    // renderTargetFormat is logged but does not affect the answer. Only InputPool is written, so
    // the caller's other fields stay as they were.
    DriverResult GetVideoProcessorCaps(const QORGuid& device, const DXVA2VideoDesc* desc,
                                       qor_uint32 renderTargetFormat, DXVA2VideoProcessorCaps* caps) override {
        LoggedCall call("IDirectXVideoProcessorService::GetVideoProcessorCaps");
        call.Call().guid = device;
        call.Call().values = {renderTargetFormat};
        AppendBytes(call.Call().record, desc);
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        const standin::DriverScript script = standin::detail::CurrentScript();
        if (!desc || !caps || IndexOf(script, device) == script.processorGuids.size())
            return call.Return(kDriverInvalidArgument);
        caps->InputPool = script.inputPool;
        return call.Return(kDriverOk);
    }

    // Of the numeric arguments only width and height can cause a refusal, when either is zero; the
    // rest are just logged.
    DriverResult CreateSurface(qor_uint32 width, qor_uint32 height, qor_uint32 backBuffers, qor_uint32 format,
                               qor_uint32 pool, qor_uint32 usage, qor_uint32 kind, IDirect3DSurface9** out,
                               void* sharedHandle) override {
        LoggedCall call("IDirectXVideoProcessorService::CreateSurface");
        DriverCall& c = call.Call();
        c.values = {width, height, backBuffers, format, pool, usage, kind, Value(sharedHandle)};
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        if (!out || width == 0 || height == 0) return call.Return(kDriverInvalidArgument);
        Surface* surface = new Surface;
        // Appended only on success, so a refused call logs eight values and a successful one nine.
        // The cast gives the address the caller receives, so it can be matched with the render
        // target or source surface logged by a later blit.
        c.values.push_back(Value(static_cast<IDirect3DSurface9*>(surface)));
        return call.Return(HandOut(surface, out));
    }

    // Accepts the extension GUID even when GetVideoProcessorDeviceGuids does not list it; other
    // GUIDs must be listed.
    DriverResult CreateVideoProcessor(const QORGuid& device, const DXVA2VideoDesc* desc, qor_uint32 renderTargetFormat,
                                      qor_uint32 maxSubStreams, IDirectXVideoProcessor** out) override {
        LoggedCall call("IDirectXVideoProcessorService::CreateVideoProcessor");
        DriverCall& c = call.Call();
        c.guid = device;
        c.values = {renderTargetFormat, maxSubStreams};
        AppendBytes(c.record, desc);
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        const standin::DriverScript script = standin::detail::CurrentScript();
        if (!desc || !out ||
            (device != standin::kDriverExtensionGuid && IndexOf(script, device) == script.processorGuids.size()))
            return call.Return(kDriverInvalidArgument);
        Processor* processor = new Processor(device);
        // The third value, present only on success; it equals the first value that this
        // processor's blits log.
        c.values.push_back(Value(static_cast<IDirectXVideoProcessor*>(processor)));
        return call.Return(HandOut(processor, out));
    }

private:
    // Returns the list's size when the GUID is absent. For a GUID listed twice the first position
    // counts, and with it that position's formats.
    static std::size_t IndexOf(const standin::DriverScript& script, const QORGuid& device) {
        std::size_t i = 0;
        while (i < script.processorGuids.size() && script.processorGuids[i] != device) ++i;
        return i;
    }
};

}  // namespace

namespace detail {

// Callers get this function's address from GetProcAddress. The module loader repeats the
// declaration by hand, so a changed signature must be changed there too.
DriverResult DXVA2CreateVideoService(void* device, const QORGuid& id, void** out) {
    LoggedCall call("DXVA2CreateVideoService");
    call.Call().values = {Value(device)};
    call.Call().guid = id;
    if (const DriverResult r = call.Scripted()) return call.Return(r);
    // Checked before the id, so an unknown device asking for an unknown interface gets
    // kDriverInvalidArgument, not kDriverNoInterface.
    if (!out || !standin::detail::Contains(standin::detail::CurrentScript().dx9Devices, device))
        return call.Return(kDriverInvalidArgument);
    if (id != IDirectXVideoProcessorService::IID()) return call.Return(kDriverNoInterface);
    // The typed pointer makes *out hold the interface's address, which is what the caller gets
    // back when casting from void*.
    IDirectXVideoProcessorService* service = nullptr;
    HandOut(new Service, &service);
    *out = service;
    return call.Return(kDriverOk);
}

}  // namespace detail
}  // namespace qor::platform
