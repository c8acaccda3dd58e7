// Position tables of the two-pass table scalers: for each destination column the first of its four
// source columns and the phase of its weights, for each destination row the same for its rows,
// computed in single precision in the order the one-pass kernels used.
#pragma once

#include <vector>

#include "features/blt/blt_records.h"
#include "features/blt/blt_rotate.h"

// A block of destination pixels: the first one and how many columns and rows (0: none).
struct BltPixels {
    int left = 0, top = 0, width = 0, height = 0;
};

// The words uploaded for the kernels and the shape they describe. Column entries come first, rows
// (padded to paddedRows, a whole number of vertical-pass groups, with copies of the last) from rowsAt.
struct BltPassTable {
    std::vector<oxa::oxa_int32> words;
    BltPixels pixels;
    int rowsAt = 0, paddedRows = 0;
    int sourceFirst = 0;    // the first source column the vertical pass filters
    int sourceColumns = 0;  // and how many
};

// Luma scaling of src onto dst (both inside their planes, dst at least one pixel), srcWidth the
// source plane's width. Columns: first source column relative to sourceFirst, phase. Rows: first
// source row (absolute, before clamping), phase.
BltPassTable BuildLumaPassTable(const BltRect& src, const BltRect& dst, int srcWidth, oxa::oxa_uint32 phases,
                                int rowsPerGroup);

// NV12-to-BGRA through the unrotated map m (m.rs01 and m.rs10 zero) onto the pixels of dstRect in a
// dstWidth x dstHeight image (at least one), source Y srcWidth x srcHeight. Columns: first source column relative to
// sourceFirst, phase, chroma x; rows: normalised source y, chroma y (floats as their bits).
BltPassTable BuildConversionPassTable(const BltAffineMap& m, const BltRect& dstRect, int dstWidth, int dstHeight,
                                      int srcWidth, int srcHeight, oxa::oxa_uint32 phases, int rowsPerGroup);

// The destination pixels an NV12-to-BGRA blit of dstRect writes in a width x height image: those
// inside both.
BltPixels BltConversionPixels(const BltRect& dstRect, int width, int height);
