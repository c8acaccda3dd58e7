// The extra blits of one frame context, drawn after the main blit in list order.
#pragma once

#include "features/blt/blt_records.h"
#include "oxa/frame_storage.h"
#include "oxa/property_storage.h"

// Key of the frame-context entry that holds the storage.
#define BLT_PARAM_STORAGE_KEY L"BltParamStorage"

constexpr oxa::oxa_uint64 BltParamStorageCapacity = 255;

// One extra blit. frame: an owned reference to a snapshot of the frame.
struct BltParamEntry {
    oxa::OxaFrameStorage* frame = nullptr;
    BltRect srcRect = {};
    BltRect dstRect = {};
    oxa::oxa_uint32 angle = 0;
    oxa::oxa_int32 scale = -1;
    BltColorAdjust colorAdjust = {};
};

class BltParamStorage : public oxa::OxaInterface {
public:
    static const oxa::OxaInterfaceId& IID() {
        static const oxa::OxaInterfaceId id{
            0xAA2D46FF, 0xE6E1, 0x44EA, {0x84, 0xB6, 0x4B, 0x07, 0x7B, 0x00, 0x99, 0x73}};
        return id;
    }
    // An empty storage, acquired; 3 when it cannot be allocated.
    static oxa::OxaResult Create(BltParamStorage** out);

    // Appends a snapshot of frame with the records; 1 when full, the snapshot's
    // failure when it cannot be made.
    virtual oxa::OxaResult Add(oxa::OxaFrame* frame, const BltRect* srcRect, const BltRect* dstRect,
                               const oxa::oxa_uint32* angle, const oxa::oxa_int32* scale,
                               const BltColorAdjust* colorAdjust) = 0;
    virtual oxa::oxa_uint64 GetCount() = 0;
    // Copies entry index out; the frame is lent for the storage's life. 1 beyond the count.
    virtual oxa::OxaResult Get(oxa::oxa_uint64 index, oxa::OxaFrame** frame, BltRect* srcRect, BltRect* dstRect,
                               oxa::oxa_uint32* angle, oxa::oxa_int32* scale, BltColorAdjust* colorAdjust) = 0;
};

// The storage under "BltParamStorage" in the context, acquired; null when the
// context has none or holds something else.
oxa::OxaInterfacePtr<BltParamStorage> BltParamStorageOf(oxa::OxaPropertyStorage* context);
