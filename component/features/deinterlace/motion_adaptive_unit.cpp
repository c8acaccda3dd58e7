/*
 * Holds what the CL and CPU paths of the motion-adaptive units have in common: the plane size
 * check made before any pixel is touched, the default order of luma and chroma, and the conversion
 * of a result to a byte. The check compares byte widths, not pixel widths, so planes with
 * different pixel sizes can be used together.
 */
#include "features/deinterlace/motion_adaptive_unit.h"

#include <algorithm>
#include <cstring>

#include "features/deinterlace/deinterlace_support.h"
#include "features/deinterlace/motion_adaptive_planes.h"

namespace oxa {

namespace {

// Widened before multiplying, so a large width times the pixel size cannot overflow 32 bits.
oxa_int64 RowBytes(OxaImage* image) {
    return static_cast<oxa_int64>(image->GetWidth()) * image->GetPixelSize();
}

// A field gives its rows r < h and the bytes of the output row; a map holds every output row's bytes.
bool Holds(OxaImage* image, oxa_int64 rowBytes, oxa_int32 rows) {
    return RowBytes(image) >= rowBytes && image->GetHeight() >= rows;
}

}  // namespace

bool MotionAdaptivePlanesFit(const MotionAdaptivePlanes& planes) {
    // tmp is required even for the CPU loop, which does not use it.
    if (!planes.out || !planes.prev || !planes.curr || !planes.next || !planes.map || !planes.tmp) return false;
    const oxa_int64 rowBytes = RowBytes(planes.out);
    // Rounds down, so an output of 1081 rows asks for 540 field rows and 1080 map rows.
    const oxa_int32 rows = planes.out->GetHeight() / 2;
    return Holds(planes.prev, rowBytes, rows) && Holds(planes.curr, rowBytes, rows) &&
           Holds(planes.next, rowBytes, rows) && Holds(planes.map, rowBytes, 2 * rows) &&
           Holds(planes.tmp, rowBytes, 2 * rows);
}

bool MotionAdaptiveCheckPlanes(const MotionAdaptiveTrace& trace, const MotionAdaptivePlanes& planes) {
    if (MotionAdaptivePlanesFit(planes)) return true;
    OxaTraceCondition(trace.file, __LINE__, trace.facility, L"MotionAdaptivePlanesFit(planes)");
    return false;
}

// Also serves CL luma units whose chroma partner is null or cannot share their launch. A null
// chroma is noticed only after luma has run, so the luma output and its map are already updated
// when InvalidPointer is returned.
OxaResult MotionAdaptiveUnit::ExecuteFrame(const MotionAdaptivePlanes& luma, MotionAdaptiveUnit* chroma,
                                           const MotionAdaptivePlanes& chromaPlanes, oxa_int32 isOdd) {
    const OxaResult lumaResult = Execute(luma.out, luma.prev, luma.curr, luma.next, luma.map, luma.tmp, isOdd);
    if (lumaResult != OxaResult::Ok) return lumaResult;
    if (!chroma) return OxaResult::InvalidPointer;
    return chroma->Execute(chromaPlanes.out, chromaPlanes.prev, chromaPlanes.curr, chromaPlanes.next,
                           chromaPlanes.map, chromaPlanes.tmp, isOdd);
}

oxa_uint8 MotionAdaptiveCode(float v) {
    oxa_uint32 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    // The sign bit is masked off for the comparison only, so small negative values become 0 too.
    // Example: 0.2 is cut to about 0.19995, and 255 times that plus 0.5 is 51.49, giving byte 51.
    bits = (bits & 0x7FFFFFFFu) < 0x38800000u ? 0u : bits & 0xFFFFE000u;
    float half = 0.0f;
    std::memcpy(&half, &bits, sizeof half);
    // Limited before the cast, because converting a float outside the integer's range is
    // undefined.
    const float scaled = std::min(std::max(255.0f * half + 0.5f, 0.0f), 255.0f);
    return static_cast<oxa_uint8>(static_cast<oxa_int32>(scaled));
}

}  // namespace oxa
