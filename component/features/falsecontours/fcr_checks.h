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

// rowBytes x rows inside the plane, and a map row with room for an entry per
// 4 bytes, rounded up to an even number.
bool FcrPlaneFits(OxaImage* plane, int rowBytes, int rows, int mapPitch, const wchar_t* file, const wchar_t* facility);

// The detection's planes, maps and copies (see FCRDetectUnit): Ok,
// InvalidPointer when both planes are null or a present plane's map or
// strength is, or InvalidArgument when a present plane, map or copy does not
// fit or a copy's plane is absent.
OxaResult FcrDetectFits(OxaImage* planeY, OxaBuffer* yMap, int width, int height, OxaBuffer* slider, OxaImage* planeUV,
                        OxaBuffer* uvMap, int uvWidth, int uvHeight, int mapPitch, OxaImage* copyY, OxaImage* copyUV,
                        const wchar_t* file, const wchar_t* facility);

// A histogram of 256 bins and the count after them.
bool FcrHistogramFits(OxaBuffer* histogram, const wchar_t* file, const wchar_t* facility);

// The smoothing's planes and map: width x height inside the input, the
// output's rows at dstPitch from byte 4 dstOffset inside the output, and a
// map of (height + 3) / 4 rows.
bool FcrRemoveFits(OxaImage* in, OxaImage* out, OxaBuffer* map, int width, int height, int mapPitch, int dstOffset,
                   int dstPitch, const wchar_t* file, const wchar_t* facility);

}  // namespace oxa
