/*
 * Keeps a fixed-capacity, append-only list of extra blits and finds that list again through a
 * frame context. Add stores a snapshot of the frame with copies of the records, and a reader walks
 * the indices below GetCount with Get. The storage owns one reference to each snapshot until it is
 * destroyed. No lock is taken here, so calls from several threads need ordering by the caller.
 */
#include "features/blt/blt_param_storage.h"

#include <new>

namespace {

class BltParamStorageImpl : public oxa::OxaInterfaceImpl<BltParamStorage> {
public:
    // Only entries below m_count hold a snapshot; the frame pointers after them are null.
    ~BltParamStorageImpl() override {
        for (oxa::oxa_uint64 i = 0; i < m_count; ++i) m_entries[i].frame->Release();
    }

    oxa::OxaResult Add(oxa::OxaFrame* frame, const BltRect* srcRect, const BltRect* dstRect,
                       const oxa::oxa_uint32* angle, const oxa::oxa_int32* scale,
                       const BltColorAdjust* colorAdjust) override {
        if (m_count >= BltParamStorageCapacity) return oxa::OxaResult::Fail;
        if (!srcRect || !dstRect || !angle || !scale || !colorAdjust) return oxa::OxaResult::InvalidPointer;
        BltParamEntry& entry = m_entries[m_count];
        oxa::OxaFrameStorage* snapshot = nullptr;
        // The snapshot is made before the entry is touched and the count grows last, so a failed
        // call leaves the list as it was.
        const oxa::OxaResult result = oxa::OxaFrameStorage::Create(frame, &snapshot);
        if (result != oxa::OxaResult::Ok) return result;
        entry.frame = snapshot;
        entry.srcRect = *srcRect;
        entry.dstRect = *dstRect;
        entry.angle = *angle;
        entry.scale = *scale;
        entry.colorAdjust = *colorAdjust;
        ++m_count;
        return oxa::OxaResult::Ok;
    }

    oxa::oxa_uint64 GetCount() override { return m_count; }

    oxa::OxaResult Get(oxa::oxa_uint64 index, oxa::OxaFrame** frame, BltRect* srcRect, BltRect* dstRect,
                       oxa::oxa_uint32* angle, oxa::oxa_int32* scale, BltColorAdjust* colorAdjust) override {
        // An index equal to the count already fails, and no output is written on either error
        // path.
        if (index >= m_count) return oxa::OxaResult::Fail;
        if (!frame || !srcRect || !dstRect || !angle || !scale || !colorAdjust) return oxa::OxaResult::InvalidPointer;
        const BltParamEntry& entry = m_entries[index];
        *frame = entry.frame;
        *srcRect = entry.srcRect;
        *dstRect = entry.dstRect;
        *angle = entry.angle;
        *scale = entry.scale;
        *colorAdjust = entry.colorAdjust;
        return oxa::OxaResult::Ok;
    }

private:
    BltParamEntry m_entries[BltParamStorageCapacity];
    oxa::oxa_uint64 m_count = 0;
};

}  // namespace

oxa::OxaResult BltParamStorage::Create(BltParamStorage** out) {
    if (!out) return oxa::OxaResult::InvalidPointer;
    // The nothrow form yields null instead of an exception, which is what the OutOfMemory branch
    // relies on.
    auto* storage = new (std::nothrow) BltParamStorageImpl;
    if (!storage) return oxa::OxaResult::OutOfMemory;
    storage->Acquire();
    *out = storage;
    return oxa::OxaResult::Ok;
}

oxa::OxaInterfacePtr<BltParamStorage> BltParamStorageOf(oxa::OxaPropertyStorage* context) {
    oxa::OxaInterfacePtr<BltParamStorage> storage;
    oxa::OxaVariant value;
    if (!context || context->GetPropertyVariant(BLT_PARAM_STORAGE_KEY, &value) != oxa::OxaResult::Ok) return storage;
    oxa::OxaInterface* held = value.HeldInterface();
    void* queried = nullptr;
    // The cast from void* is valid only because the query succeeded for this very interface; any
    // other held object leaves the result null.
    if (held && held->QueryInterface(BltParamStorage::IID(), &queried) == oxa::OxaResult::Ok)
        storage = static_cast<BltParamStorage*>(queried);
    return storage;
}
