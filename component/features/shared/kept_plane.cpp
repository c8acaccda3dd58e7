#include "features/shared/kept_plane.h"

#include "oxa/image_impl.h"

namespace oxa {

OxaResult KeepPlane(OxaImage* plane, OxaInterfacePtr<OxaImage>& out) {
    auto* impl = dynamic_cast<OxaImageImpl*>(plane);
    if (!impl || !impl->IsAttached()) {
        out = plane;
        return OxaResult::Ok;
    }
    OxaImage* copy = plane->Clone();
    if (!copy) return OxaResult::OutOfMemory;
    out = copy;
    copy->Release();
    return OxaResult::Ok;
}

}  // namespace oxa
