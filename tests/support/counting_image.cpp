/*
 * Counts each Acquire and Release in the caller's RefLog before handing it to the base class,
 * which keeps the real count, and adds the destruction at the end. A test compares the log with
 * the references it expects to be taken and given back. The pixel operations return NotImplemented
 * and touch neither their arguments nor the log.
 */
#include "support/counting_image.h"

namespace testing_support {

using oxa::OxaResult;
using Base = oxa::OxaInterfaceImpl<oxa::OxaImage>;

CountingImage* CountingImage::Create(RefLog* log, oxa::OxaChannelOrder order, oxa::oxa_int32 width,
                                     oxa::oxa_int32 height) {
    auto* image = new CountingImage(log, order, width, height);
    // The qualified call bypasses the logging override, so acquires is still 0 when the caller
    // gets the image.
    image->Base::Acquire();
    return image;
}

CountingImage::~CountingImage() { ++m_log->destroyed; }

oxa::oxa_uint32 CountingImage::Acquire() {
    ++m_log->acquires;
    return Base::Acquire();
}

oxa::oxa_uint32 CountingImage::Release() {
    // Logged first, because the base call may destroy the image and m_log with it.
    ++m_log->releases;
    return Base::Release();
}

// No pixels: every pixel operation is refused.
OxaResult CountingImage::CopyToHost(const oxa::OxaSync&, void*, oxa::qor_size, oxa::oxa_int) {
    return OxaResult::NotImplemented;
}
OxaResult CountingImage::CopyFromHost(const oxa::OxaSync&, const void*, oxa::qor_size, oxa::oxa_int) {
    return OxaResult::NotImplemented;
}
OxaResult CountingImage::Lock(const oxa::OxaLock&, void**, oxa::oxa_int) { return OxaResult::NotImplemented; }
OxaResult CountingImage::Unlock() { return OxaResult::NotImplemented; }
OxaResult CountingImage::Zero() { return OxaResult::NotImplemented; }
OxaResult CountingImage::Fill(oxa::oxa_int, oxa::oxa_int, oxa::oxa_int, oxa::oxa_int, const void*) {
    return OxaResult::NotImplemented;
}
OxaResult CountingImage::Copy(oxa::OxaImage*) { return OxaResult::NotImplemented; }
OxaResult CountingImage::CopyRegion(oxa::oxa_int, oxa::oxa_int, oxa::oxa_int, oxa::oxa_int, oxa::OxaImage*,
                                    oxa::oxa_int, oxa::oxa_int) {
    return OxaResult::NotImplemented;
}

}  // namespace testing_support
