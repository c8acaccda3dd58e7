/*
 * Argument checks that the CL and CPU deblocking units run before they touch a plane or map. The
 * plane checks build on one another: the chroma check runs the Y check, which derives the block
 * map and runs the map check. The first argument that fails is traced under the caller's file and
 * facility, and its result goes straight back.
 */
#include "features/deblocking/deblocking_support.h"

#include "oxa/trace.h"

namespace oxa {

namespace {

OxaResult Failed(const wchar_t* file, const wchar_t* facility, OxaResult result, const wchar_t* condition) {
    OxaTraceCondition(file, __LINE__, facility, condition);
    return result;
}

}  // namespace

OxaResult DeblockingCheckMaps(const wchar_t* file, const wchar_t* facility, DeblockingBlockMap map,
                              std::initializer_list<OxaBuffer*> maps) {
    for (OxaBuffer* buffer : maps) {
        if (!buffer) return Failed(file, facility, OxaResult::InvalidPointer, L"pMap != 0");
        // A 1920 x 1080 plane has 240 x 135 blocks, so each map needs at least 129600 bytes; with
        // an empty map a buffer of any size passes.
        if (!map.Empty() && buffer->GetSize() < 4 * map.Blocks())
            return Failed(file, facility, OxaResult::InvalidArgument, L"pMap->GetSize() >= 4 * blocks");
    }
    return OxaResult::Ok;
}

OxaResult DeblockingCheckPlane(const wchar_t* file, const wchar_t* facility, OxaImage* y,
                               std::initializer_list<OxaBuffer*> maps) {
    if (!y) return Failed(file, facility, OxaResult::InvalidPointer, L"pY != 0");
    if (y->GetPixelSize() != 1) return Failed(file, facility, OxaResult::InvalidArgument, L"pY->GetPixelSize() == 1");
    return DeblockingCheckMaps(file, facility, DeblockingBlockMapOf(y->GetWidth(), y->GetHeight()), maps);
}

OxaResult DeblockingCheckPlanes(const wchar_t* file, const wchar_t* facility, OxaImage* y, OxaImage* uv,
                                std::initializer_list<OxaBuffer*> maps) {
    if (!uv) return Failed(file, facility, OxaResult::InvalidPointer, L"pUV != 0");
    const OxaResult checked = DeblockingCheckPlane(file, facility, y, maps);
    if (checked != OxaResult::Ok) return checked;
    // Computed only once y has passed, since it reads y's size. 240 x 135 blocks ask for a chroma
    // plane of at least 960 x 536, the odd block row being dropped.
    const DeblockingBlockMap map = DeblockingBlockMapOf(y->GetWidth(), y->GetHeight());
    if (uv->GetPixelSize() != 2 || uv->GetWidth() < kDeblockingBlockSize * (map.width / 2) ||
        uv->GetHeight() < kDeblockingBlockSize * (map.height / 2))
        return Failed(file, facility, OxaResult::InvalidArgument, L"pUV holds the chroma blocks");
    return OxaResult::Ok;
}

}  // namespace oxa
