/*
 * Measures a plane's row in bytes and in 4-byte words, and compares two planes by bytes per row
 * and row count.
 */
#include "features/shared/argument_checks.h"

namespace oxa {

oxa_uint32 PlaneRowBytes(OxaImage* plane) {
    return static_cast<oxa_uint32>(plane->GetWidth()) * static_cast<oxa_uint32>(plane->GetPixelSize());
}

// Rounds up: 5 pixels of 1 byte give (5 + 3) / 4 = 2 words.
oxa_int32 PlaneRowWords(OxaImage* plane) { return (plane->GetPixelSize() * plane->GetWidth() + 3) / 4; }

bool PlanesSameSize(OxaImage* in, OxaImage* out, const wchar_t* file, const wchar_t* facility) {
    if (PlaneRowBytes(in) == PlaneRowBytes(out) && in->GetHeight() == out->GetHeight()) return true;
    OxaTraceCondition(file, __LINE__, facility,
                      L"inPlane->GetWidth() == outPlane->GetWidth() && inPlane->GetHeight() == outPlane->GetHeight()");
    return false;
}

}  // namespace oxa
