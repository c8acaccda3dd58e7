// Update, the five queries and the capability look-ups.
#include "videoprocessor/ztr_capability_manager.h"

#include <algorithm>
#include <cstring>

#include "videoprocessor/capability_names.h"
#include "videoprocessor/capability_records.h"

namespace qor {

// Names the private extension on both paths: SetupDX9 creates its processor under this id, and
// QueryObjectDX11 passes it with the extension call.
const QORGuid ZTRExtensionGuid{0xEF00F9AC, 0x1C38, 0x4A82, {0xB5, 0xF9, 0xAC, 0x20, 0x79, 0xB1, 0x2C, 0x6F}};

namespace {

bool IsDX9Version(qor_int32 version) { return version == 90 || version == 91; }
bool IsDX11Version(qor_int32 version) { return version == 110 || version == 111; }

// The driver's deinterlacing mode for the component's DeinterlacingMode value.
bool DriverDeinterlacingMode(qor_int32 mode, qor_uint32* driverMode) {
    static const qor_uint32 kModes[] = {1, 0, 1, 2, 4, 8};
    // The range check keeps the table index valid and leaves *driverMode untouched on refusal.
    // Modes 0 and 2 both give 1, mode 5 gives 8, and -1 or 6 is refused.
    if (mode < 0 || mode >= static_cast<qor_int32>(std::size(kModes))) return false;
    *driverMode = kModes[mode];
    return true;
}

// Going through the unsigned uintptr_t zero-extends a 32-bit pointer, so the 64-bit field holds
// the plain address at either pointer size.
std::uint64_t AddressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

class ZTRCapabilityManagerImpl::QueryObjectDX9 final : public QueryObject {
public:
    QueryObjectDX9(platform::IDirectXVideoProcessor* processor, platform::IDirect3DSurface9* surface)
        : m_processor(processor), m_surface(surface) {}

    // Carries the query inside an ordinary blit: the header's address travels in the noise-filter
    // field, and the one query surface is both source and target. A missing processor or surface
    // counts as a failed call.
    bool Query(void* header) override {
        if (!m_processor || !m_surface) return true;
        platform::DXVA2VideoProcessBltParams params{};
        params.BackgroundColor.Alpha = 0xFFFF;
        params.Contrast = 1.0f;
        params.Saturation = 1.0f;
        const std::uint64_t address = AddressOf(header);
        static_assert(sizeof params.NoiseFilterLuma == sizeof address, "the header address fills level and threshold");
        // The address is copied as raw bits, since a numeric conversion to the field's own type
        // would not preserve it.
        std::memcpy(&params.NoiseFilterLuma, &address, sizeof address);
        platform::DXVA2VideoSample sample{};
        sample.SrcSurface = m_surface.Get();
        return m_processor->VideoProcessBlt(m_surface.Get(), &params, &sample, 1, nullptr) < 0;
    }

private:
    QORPtr<platform::IDirectXVideoProcessor> m_processor;
    QORPtr<platform::IDirect3DSurface9> m_surface;
};

class ZTRCapabilityManagerImpl::QueryObjectDX11 final : public QueryObject {
public:
    QueryObjectDX11(platform::ID3D11VideoContext* context, platform::ID3D11VideoProcessor* processor)
        : m_context(context), m_processor(processor) {}

    bool Query(void* header) override {
        if (!m_context || !m_processor) return true;
        // The byte count comes from the header's first four bytes, so the header must begin with
        // its own size.
        std::uint32_t size = 0;
        std::memcpy(&size, header, sizeof size);
        return m_context->VideoProcessorSetOutputExtension(m_processor.Get(), &ZTRExtensionGuid, size, header) < 0;
    }

private:
    QORPtr<platform::ID3D11VideoContext> m_context;
    QORPtr<platform::ID3D11VideoProcessor> m_processor;
};

ZTRCapabilityManagerImpl::ZTRCapabilityManagerImpl() = default;
ZTRCapabilityManagerImpl::~ZTRCapabilityManagerImpl() = default;

QOR_RESULT ZTRCapabilityManagerImpl::Update(void* device, qor_int32 version, qor_uint32 width, qor_uint32 height,
                                            bool interlaced, qor_int32 mode) {
    // RunQueries and the set-up methods take m_lock again while it is held here, so the lock has
    // to be re-entrant.
    QORLock lock(m_lock);
    if (!IsDX9Version(version) && !IsDX11Version(version)) return QOR_NO_DEVICE;
    m_width = width;
    m_height = height;
    m_interlaced = interlaced;
    const bool ready = IsDX11Version(version) ? SetupDX11(device) : SetupDX9(device);
    if (!ready) return QOR_NO_DEVICE;
    // The mode is checked after the set-up, so a refusal leaves the new driver objects in place
    // and m_results with the answers of an earlier run.
    if (interlaced && !DriverDeinterlacingMode(mode, &m_mode)) return QOR_INVALID_ARGUMENT;
    return RunQueries();
}

QOR_RESULT ZTRCapabilityManagerImpl::RunQueries() {
    QORLock lock(m_lock);
    std::unique_ptr<QueryObject> query;
    if (m_dx11VideoContext && m_dx11Processor)
        query = std::make_unique<QueryObjectDX11>(m_dx11VideoContext.Get(), m_dx11Processor.Get());
    else if (m_dx9Processor && m_dx9QuerySurface)
        query = std::make_unique<QueryObjectDX9>(m_dx9Processor.Get(), m_dx9QuerySurface.Get());
    else
        return QOR_OK;

    CapabilityQueryInput input{};
    input.mode = m_mode;
    input.width = m_width;
    input.height = m_height;
    input.interlaced = m_interlaced ? 1 : 0;
    CapabilityQueryHeader header{};
    header.headerSize = sizeof(CapabilityQueryHeader);
    header.field4 = 2;
    header.field8 = 1;
    header.inputSize = sizeof(CapabilityQueryInput);
    header.input = AddressOf(&input);

    bool failed = false;
    // Two calls per type: the first offers no buffer and learns the size, the second offers one of
    // that size. A failure of either is remembered in failed, but the remaining types are still
    // asked.
    for (std::uint32_t type = 1; type <= kCapabilityQueryTypes; ++type) {
        std::vector<std::uint8_t>& records = m_results[type - 1];
        const std::uint32_t recordSize = CapabilityRecordSize(type);
        header.queryType = type;
        input.outputBytesOffered = 0;
        input.outputBytesNeeded = 0;
        input.output = 0;
        failed |= query->Query(&header);
        // Rounds down to whole records: with 12-byte records, 30 bytes needed give a 24-byte
        // buffer. If nothing is needed the buffer is empty and the second call still runs.
        records.assign(input.outputBytesNeeded / recordSize * recordSize, 0);

        input.outputBytesOffered = static_cast<std::uint32_t>(records.size());
        input.output = AddressOf(records.data());
        // A failed fill may have left partial data, so this type ends up with no answers instead
        // of doubtful ones.
        if (query->Query(&header)) {
            failed = true;
            records.clear();
            continue;
        }
        // Only what the driver could write into the offered buffer is kept.
        const std::uint32_t written = std::min(input.outputBytesNeeded, input.outputBytesOffered);
        // This can shrink the vector but not grow it. With 12-byte records and 24 bytes offered, a
        // report of 20 keeps one record.
        records.resize(written / recordSize * recordSize);
    }
    return failed ? QOR_FAIL : QOR_OK;
}

bool ZTRCapabilityManagerImpl::HasCapability(const wchar_t* name) {
    const CapabilityName* entry = FindCapabilityName(name);
    return entry && entry->code != kCapabilityNever;
}

bool ZTRCapabilityManagerImpl::IsCapabilitySupported(const wchar_t* name) {
    const CapabilityName* entry = FindCapabilityName(name);
    if (!entry || entry->code == kCapabilityNever) return false;
    if (entry->code == kCapabilityAlways) return true;
    // Names settled by the table alone have returned by now; the rest read m_results, which an
    // Update on another thread may be rewriting. Before the first Update the answers are empty and
    // the result is false.
    QORLock lock(m_lock);
    const std::vector<std::uint8_t>& answers = m_results[1];
    for (std::size_t at = 0; at + sizeof(CapabilityResult) <= answers.size(); at += sizeof(CapabilityResult)) {
        CapabilityResult r;
        std::memcpy(&r, answers.data() + at, sizeof r);
        // One shared bit is enough: an entry mask of 6 matches an answer mask of 2. Several
        // answers may carry the same code, so a mismatch moves on to the next record.
        if (r.code == entry->code && (r.mask & entry->mask) != 0) return true;
    }
    return false;
}

}  // namespace qor
