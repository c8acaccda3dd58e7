// Geometry and argument checks shared by the false-contour units.
#include "features/falsecontours/fcr_checks.h"

#include "features/dynamiccontrast/dynamic_contrast_checks.h"

namespace oxa {

int FcrMapPitch(int width) { return ((((width + 3) / 4) + 63) / 64) * 256; }

bool FcrMapFits(OxaBuffer* map, int rows, int mapPitch, const wchar_t* file, const wchar_t* facility) {
    if (rows >= 0 && mapPitch >= 0 && static_cast<qor_size>(rows) * static_cast<qor_size>(mapPitch) <= map->GetSize())
        return true;
    OxaTraceCondition(file, __LINE__, facility, L"rows * mapPitch <= pFCMap->GetSize()");
    return false;
}

bool FcrPlaneFits(OxaImage* plane, int rowBytes, int rows, int mapPitch, const wchar_t* file,
                  const wchar_t* facility) {
    if (rowBytes > 0 && rows > 0 && static_cast<oxa_uint32>(rowBytes) <= DcRowBytes(plane) &&
        rows <= plane->GetHeight() && mapPitch >= 4 * ((rowBytes + 3) / 4))
        return true;
    OxaTraceCondition(file, __LINE__, facility, L"width and height inside the plane, mapPitch a row of entries");
    return false;
}

}  // namespace oxa
