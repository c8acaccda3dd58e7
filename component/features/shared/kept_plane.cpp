/*
 * Decides whether a plane can be kept as it is or must be copied first.
 */
#include "features/shared/kept_plane.h"

#include "features/shared/source_apart.h"
#include "oxa/image_impl.h"

namespace oxa {

OxaResult KeepPlane(OxaImage* plane, OxaInterfacePtr<OxaImage>& out) {
    auto* impl = dynamic_cast<OxaImageImpl*>(plane);
    // An image of another class than OxaImageImpl is not copied either.
    if (!impl || !impl->IsAttached()) {
        out = plane;
        return OxaResult::Ok;
    }
    return PooledCopy(plane, out);
}

}  // namespace oxa
