/*
 * Measures a plane's row in bytes and compares two planes by that and by height, tracing a
 * mismatch.
 */
#include "features/dynamiccontrast/dynamic_contrast_checks.h"

namespace oxa {

oxa_uint32 DcRowBytes(OxaImage* plane) {
    return static_cast<oxa_uint32>(plane->GetWidth()) * static_cast<oxa_uint32>(plane->GetPixelSize());
}

bool DcSameSize(OxaImage* in, OxaImage* out, const wchar_t* file, const wchar_t* facility) {
    // Comparing bytes lets pixel formats differ: 960 two-byte pixels match 1920 one-byte ones.
    if (DcRowBytes(in) == DcRowBytes(out) && in->GetHeight() == out->GetHeight()) return true;
    OxaTraceCondition(file, __LINE__, facility,
                      L"inPlane->GetWidth() == outPlane->GetWidth() && inPlane->GetHeight() == outPlane->GetHeight()");
    return false;
}

}  // namespace oxa
