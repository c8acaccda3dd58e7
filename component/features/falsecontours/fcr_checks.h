// Geometry checks of the false-contour units; a failure is traced in the
// failed-condition form at (file, facility).
#pragma once

#include "oxa/buffer.h"
#include "oxa/image.h"

namespace oxa {

// Bytes per map row for a Y plane of the given width (a multiple of 64 entries).
int FcrMapPitch(int width);

// Whether the map has room for rows x mapPitch bytes.
bool FcrMapFits(OxaBuffer* map, int rows, int mapPitch, const wchar_t* file, const wchar_t* facility);

// rowBytes x rows inside the plane, and a map row with room for an entry per 4 bytes.
bool FcrPlaneFits(OxaImage* plane, int rowBytes, int rows, int mapPitch, const wchar_t* file, const wchar_t* facility);

}  // namespace oxa
