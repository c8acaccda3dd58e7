// The size checks that the directional units make before they touch a plane:
// what the current field's size asks of the output, the angle-code store,
// the difference maps, the motion map and the pull-down record.
#pragma once

#include "oxa/buffer.h"
#include "oxa/image.h"

namespace oxa {

// The luma field's bytes per row and rows, and the width (a multiple of 4
// bytes, the output pitch rounded down) over which the stores are written.
struct DirLumaSize {
    oxa_int32 width;
    oxa_int32 height;
    oxa_int32 storeWidth;
};

DirLumaSize DirLumaSizeOf(OxaImage* pCurrField, OxaImage* pPlaneOut);

// Bytes of one motion-map row for an output plane: its pitch / 4.
inline oxa_int32 DirMotionRowBytes(OxaImage* pPlaneOut) { return pPlaneOut->GetPitch() / 4; }

// Each returns false, with the failing condition traced under (file,
// facility), when a plane is missing or too small.
bool DirPullDownFits(const wchar_t* file, const wchar_t* facility, OxaBuffer* pPullDownData, OxaImage* pCurrField,
                     OxaImage* pNextField2);
bool DirSpatialFits(const wchar_t* file, const wchar_t* facility, OxaImage* pPlaneOut, OxaImage* pSpatialOut,
                    OxaImage* pCurrField);
bool DirTemporalFits(const wchar_t* file, const wchar_t* facility, OxaImage* pPlaneOut, OxaImage* pSpatialIn,
                     OxaBuffer* pMotionMap, OxaImage* pPastDiff, OxaImage* pFutrDiff, OxaBuffer* pPullDownData,
                     OxaImage* const fields[5]);
bool DirChromaFits(const wchar_t* file, const wchar_t* facility, OxaImage* pPlaneOut, OxaBuffer* pMotionMap,
                   OxaImage* pCurrField, OxaImage* pPrevField, OxaImage* pNextField);

// Rows of the motion map at the row length of an output plane.
oxa_int32 DirMotionRows(OxaBuffer* pMotionMap, OxaImage* pPlaneOut);

}  // namespace oxa
