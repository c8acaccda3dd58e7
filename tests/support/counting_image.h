// An OxaImage double without pixels that logs its Acquire and Release calls
// and its destruction, so that tests can check reference counts exactly.
#pragma once

#include "oxa/image.h"

namespace testing_support {

// Outlives the image it logs.
struct RefLog {
    int acquires = 0;
    int releases = 0;
    int destroyed = 0;
};

class CountingImage : public oxa::OxaInterfaceImpl<oxa::OxaImage> {
public:
    // A new image with count 1, owned by the caller; that first reference is
    // not logged.
    static CountingImage* Create(RefLog* log, oxa::OxaChannelOrder order = oxa::OxaChannelOrder::R,
                                 oxa::oxa_int32 width = 16, oxa::oxa_int32 height = 16);
    ~CountingImage() override;

    oxa::oxa_uint32 Acquire() override;
    oxa::oxa_uint32 Release() override;

    oxa::OxaChannelOrder GetChannelOrder() override { return m_order; }
    oxa::OxaChannelType GetChannelType() override { return oxa::OxaChannelType::UnsignedInt8; }
    oxa::OxaTilingMode GetTilingMode() override { return oxa::OxaTilingMode::Linear; }
    oxa::OxaMemoryFlags GetMemoryFlags() override { return oxa::OxaMemoryFlags::ReadWrite; }
    oxa::oxa_int32 GetPixelSize() override { return 1; }
    oxa::oxa_int32 GetWidth() override { return m_width; }
    oxa::oxa_int32 GetHeight() override { return m_height; }
    oxa::oxa_int32 GetPitch() override { return m_width; }
    oxa::oxa_int32 GetSlicePitch() override { return m_width * m_height; }
    oxa::OxaResult CopyToHost(const oxa::OxaSync&, void*, oxa::qor_size, oxa::oxa_int) override;
    oxa::OxaResult CopyFromHost(const oxa::OxaSync&, const void*, oxa::qor_size, oxa::oxa_int) override;
    oxa::OxaResult Lock(const oxa::OxaLock&, void**, oxa::oxa_int) override;
    oxa::OxaResult Unlock() override;
    oxa::OxaResult Zero() override;
    oxa::OxaResult Fill(oxa::oxa_int, oxa::oxa_int, oxa::oxa_int, oxa::oxa_int, const void*) override;
    oxa::OxaResult Copy(oxa::OxaImage*) override;
    oxa::OxaResult CopyRegion(oxa::oxa_int, oxa::oxa_int, oxa::oxa_int, oxa::oxa_int, oxa::OxaImage*, oxa::oxa_int,
                              oxa::oxa_int) override;
    oxa::OxaImage* Clone() override { return nullptr; }

private:
    CountingImage(RefLog* log, oxa::OxaChannelOrder order, oxa::oxa_int32 width, oxa::oxa_int32 height)
        : m_log(log), m_order(order), m_width(width), m_height(height) {}

    RefLog* m_log;
    oxa::OxaChannelOrder m_order;
    oxa::oxa_int32 m_width;
    oxa::oxa_int32 m_height;
};

}  // namespace testing_support
