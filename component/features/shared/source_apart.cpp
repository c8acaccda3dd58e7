/*
 * Gives a step a source, or room for one, that is distinct from its destination when both are the
 * same image.
 */
#include "features/shared/source_apart.h"

namespace oxa {

OxaResult SourceApartFrom(OxaImage* src, OxaImage* dst, OxaInterfacePtr<OxaImage>& out) {
    if (src != dst) {
        out = src;
        return OxaResult::Ok;
    }
    return PooledCopy(src, out);
}

OxaResult SpareApartFrom(OxaDevice* device, OxaImage* src, OxaImage* dst, OxaInterfacePtr<OxaImage>& out) {
    // Released first, so that a null out together with Ok tells the caller that no copy is needed.
    out.Release();
    if (src != dst) return OxaResult::Ok;
    return device->AllocImage(src->GetChannelOrder(), src->GetChannelType(), OxaTilingMode::Linear,
                              OxaMemoryFlags::ReadWrite, src->GetWidth(), src->GetHeight(), &out);
}

OxaResult PooledCopy(OxaImage* src, OxaInterfacePtr<OxaImage>& out) {
    OxaImage* copy = src->Clone();
    if (!copy) return OxaResult::OutOfMemory;
    out = copy;
    // Gives up the reference held through copy; out keeps the image.
    copy->Release();
    return OxaResult::Ok;
}

}  // namespace oxa
