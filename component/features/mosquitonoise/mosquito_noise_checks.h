// Argument checks of the mosquito-noise units: a null object gives 12, a map
// too small for the frame, a bad size or a plane that is not 8-bit gives 2,
// each traced in the failed-condition form under the unit's facility.
#pragma once

#include "oxa/buffer.h"
#include "oxa/image.h"

namespace oxa {

// Where a unit's checks trace.
struct MnrSite {
    const wchar_t* file;
    const wchar_t* facility;
};

// Rows of the half-resolution maps: (height + 1) / 2.
inline oxa_int32 MnrCellRows(oxa_int32 height) { return (height + 1) / 2; }
inline oxa_int32 MnrBlocks(oxa_int32 size) { return (size + 7) / 8; }
// Bytes of a row of the edge map: the width rounded up to a word.
inline oxa_int32 MnrEdgeRowBytes(oxa_int32 width) { return (width + 3) / 4 * 4; }
// Bytes of a row of the flag map: half the edge row, rounded up to a word.
inline oxa_int32 MnrFlagRowBytes(oxa_int32 width) { return (MnrEdgeRowBytes(width) / 2 + 3) / 4 * 4; }

struct MnrClassifyThresholds;

// width x height positive and a plane of at least that size with one byte per pixel.
OxaResult MnrCheckPlane(const MnrSite& site, OxaImage* plane, oxa_int32 width, oxa_int32 height);
// map holds rows of stride bytes; stride at least minStride, a multiple of 4.
OxaResult MnrCheckMap(const MnrSite& site, OxaBuffer* map, oxa_int32 stride, oxa_int32 minStride, oxa_int32 rows);
// record holds one strength record.
OxaResult MnrCheckRecord(const MnrSite& site, OxaBuffer* record);

// The arguments of each unit.
OxaResult MnrCheckPixelClassify(const MnrSite& site, OxaImage* src, OxaBuffer* edgeMap, oxa_int32 edgeStride,
                                OxaBuffer* flagMap, oxa_int32 flagStride, oxa_int32 width, oxa_int32 height);
OxaResult MnrCheckBlockClassify(const MnrSite& site, OxaBuffer* edgeMap, OxaBuffer* blockMap, oxa_int32 width,
                                oxa_int32 height, oxa_int32 edgeStride, oxa_int32 blockStride,
                                const MnrClassifyThresholds* thresholds, OxaBuffer* strengthInfo);
// Cells per row of the sector classification: w2 rounded up to a word.
inline oxa_int32 MnrSectorRowBytes(oxa_int32 w2) { return (w2 + 3) / 4 * 4; }
OxaResult MnrCheckSectorClassify(const MnrSite& site, OxaBuffer* flagMap, OxaBuffer* mosqMap, oxa_int32 w2,
                                 oxa_int32 h2, oxa_int32 flagStride, oxa_int32 mosqStride);
// Frames of at least 2 x 2 pixels: the mosquito map has a cell.
OxaResult MnrCheckMaximum(const MnrSite& site, OxaBuffer* edgeMap, OxaBuffer* mosqMap, OxaBuffer* gainMap,
                          oxa_int32 width, oxa_int32 height, oxa_int32 edgeStride, oxa_int32 mosqStride,
                          oxa_int32 gainStride, OxaBuffer* blockMap, oxa_int32 blockStride, OxaBuffer* strengthInfo);

// Entries of the removal LUT; a pass reads three of them from lutOffset + 3 x class.
inline constexpr oxa_int32 MnrLutSize = 64;
// Two planes of width x height, not one image, the input exactly width wide;
// outputPitch the output's pitch, a multiple of 4;
// a LUT of 64 floats with lutOffset + 12 inside; all offsets 0.
OxaResult MnrCheckRemove(const MnrSite& site, OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset,
                         OxaBuffer* lut, OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                         oxa_int32 gainStride, oxa_int32 outputPitch, oxa_int32 lutOffset, oxa_int32 offsetX,
                         oxa_int32 offsetY);

}  // namespace oxa
