// The driver's Direct3D 11 video objects.
//
// Logged values per call: D3D11DeviceFromHandle {handle};
// CreateVideoProcessorEnumerator (description in the record);
// GetVideoProcessorRateConversionCaps {index}; CreateVideoProcessor {index};
// VideoProcessorSetOutputExtension {processor, size}, the extension GUID and
// the query bytes. QueryInterface calls log the id asked for.
#include "driver_state.h"
#include "qor/driver_dx11_video.h"

namespace qor::platform {

namespace {

using standin::detail::AppendBytes;
using standin::detail::DriverObject;
using standin::detail::HandOut;
using standin::detail::LoggedCall;

// Plays the Direct3D 11 side of the driver from the current script. A caller turns a handle into a
// Device, queries it for a VideoDevice and its ImmediateContext for a VideoContext, creates an
// Enumerator and from that a Processor, and sends extension queries through the video context.
// Calls that log arguments do so before they look for a scripted failure or check anything, so
// refused calls show in the log too. Objects start with no reference, get their first from
// HandOut, and keep no link to the object that made them.
qor_uint64 Value(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Answers id with a new object of type T, logging the query under name.
template <class I, class T>
void* QueryNew(const char* name, const QORGuid& id) {
    // A query for QORInterface itself never gets here, because DriverObject answers it before
    // calling Query, so it leaves no log entry.
    LoggedCall call(name);
    call.Call().guid = id;
    // Compared before the script is asked: a wrong id gives kDriverNoInterface even when a failure
    // is scripted for this call.
    if (id != I::IID()) {
        call.Return(kDriverNoInterface);
        return nullptr;
    }
    if (const DriverResult r = call.Scripted()) {
        call.Return(r);
        return nullptr;
    }
    // Typed I* rather than T* because the address leaves as void* and the caller reads it back as
    // an I*. Each successful query makes a new object, so two queries give different pointers.
    I* out = nullptr;
    HandOut(new T, &out);
    return out;
}

// Carries no state; its dynamic type is what VideoProcessorSetOutputExtension checks.
class Processor final : public DriverObject<ID3D11VideoProcessor> {};

class Enumerator final : public DriverObject<ID3D11VideoProcessorEnumerator> {
public:
    explicit Enumerator(std::vector<standin::DriverRateConversion> modes) : m_modes(std::move(modes)) {}

    // Fills only RateConversionCapsCount and leaves the other fields as the caller set them. The
    // count bounds the index taken by the next method and by CreateVideoProcessor.
    DriverResult GetVideoProcessorCaps(D3D11VideoProcessorCaps* caps) override {
        LoggedCall call("ID3D11VideoProcessorEnumerator::GetVideoProcessorCaps");
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        if (!caps) return call.Return(kDriverInvalidArgument);
        caps->RateConversionCapsCount = static_cast<qor_uint32>(m_modes.size());
        return call.Return(kDriverOk);
    }

    // With three modes, indexes 0 to 2 are answered and 3 gives kDriverInvalidArgument. caps is
    // written only on success.
    DriverResult GetVideoProcessorRateConversionCaps(qor_uint32 index,
                                                     D3D11VideoProcessorRateConversionCaps* caps) override {
        LoggedCall call("ID3D11VideoProcessorEnumerator::GetVideoProcessorRateConversionCaps");
        call.Call().values = {index};
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        if (!caps || index >= m_modes.size()) return call.Return(kDriverInvalidArgument);
        caps->PastFrames = m_modes[index].pastFrames;
        caps->ProcessorCaps = m_modes[index].processorCaps;
        return call.Return(kDriverOk);
    }

    std::size_t ModeCount() const { return m_modes.size(); }

private:
    // Taken from the script when the enumerator is created, so a script set later affects only
    // enumerators made after it.
    const std::vector<standin::DriverRateConversion> m_modes;
};

class VideoDevice final : public DriverObject<ID3D11VideoDevice> {
public:
    DriverResult CreateVideoProcessorEnumerator(const D3D11VideoProcessorContentDesc* desc,
                                                ID3D11VideoProcessorEnumerator** out) override {
        LoggedCall call("ID3D11VideoDevice::CreateVideoProcessorEnumerator");
        AppendBytes(call.Call().record, desc);
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        if (!desc || !out || desc->InputWidth == 0 || desc->InputHeight == 0)
            return call.Return(kDriverInvalidArgument);
        return call.Return(HandOut(new Enumerator(standin::detail::CurrentScript().rateConversions), out));
    }

    DriverResult CreateVideoProcessor(ID3D11VideoProcessorEnumerator* enumerator, qor_uint32 rateConversionIndex,
                                      ID3D11VideoProcessor** out) override {
        LoggedCall call("ID3D11VideoDevice::CreateVideoProcessor");
        call.Call().values = {rateConversionIndex};
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        // The cast gives null both for a null pointer and for an enumerator of another class, so
        // ModeCount is called only on this driver's own objects.
        auto* ours = dynamic_cast<Enumerator*>(enumerator);
        if (!ours || !out || rateConversionIndex >= ours->ModeCount()) return call.Return(kDriverInvalidArgument);
        return call.Return(HandOut(new Processor, out));
    }
};

class VideoContext final : public DriverObject<ID3D11VideoContext> {
public:
    DriverResult VideoProcessorSetOutputExtension(ID3D11VideoProcessor* processor, const QORGuid* extension,
                                                  qor_uint32 size, void* data) override {
        LoggedCall call("ID3D11VideoContext::VideoProcessorSetOutputExtension");
        call.Call().values = {Value(processor), size};
        if (extension) call.Call().guid = *extension;
        if (const DriverResult r = call.Scripted()) return call.Return(r);
        // AnswerExtensionQuery reads a 32-byte header without being told its size, so the caller's
        // size has to be checked here.
        if (!dynamic_cast<Processor*>(processor) || !extension || *extension != standin::kDriverExtensionGuid ||
            size != 32)
            return call.Return(kDriverInvalidArgument);
        // Also stores the result in call, so no Return is needed; a null data pointer is refused
        // there.
        return standin::detail::AnswerExtensionQuery(call, data);
    }
};

// Offers nothing beyond QORInterface; the video context is reached through QueryInterface.
class ImmediateContext final : public DriverObject<QORInterface> {
protected:
    void* Query(const QORGuid& id) override {
        return QueryNew<ID3D11VideoContext, VideoContext>("ImmediateContext::QueryInterface", id);
    }
};

class Device final : public DriverObject<ID3D11Device> {
public:
    void GetImmediateContext(QORInterface** out) override {
        LoggedCall call("ID3D11Device::GetImmediateContext");
        if (out) HandOut(new ImmediateContext, out);
    }

protected:
    void* Query(const QORGuid& id) override {
        return QueryNew<ID3D11VideoDevice, VideoDevice>("ID3D11Device::QueryInterface", id);
    }
};

}  // namespace

// The handle is only compared with the script's dx11Devices, not read through. Each success gives
// a new Device with one reference, which the caller must release; an unlisted handle gives null.
ID3D11Device* D3D11DeviceFromHandle(void* handle) {
    LoggedCall call("D3D11DeviceFromHandle");
    call.Call().values = {Value(handle)};
    if (!standin::detail::Contains(standin::detail::CurrentScript().dx11Devices, handle)) {
        call.Return(kDriverInvalidArgument);
        return nullptr;
    }
    ID3D11Device* device = nullptr;
    HandOut(new Device, &device);
    return device;
}

}  // namespace qor::platform
