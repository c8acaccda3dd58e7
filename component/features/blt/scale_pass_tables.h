// Position tables of the table scalers: for each destination column its four source columns and
// the phase of its weights, for each destination row its source position, computed in single
// precision in the order the map forms use.
#pragma once

#include <vector>

#include "features/blt/blt_records.h"
#include "features/blt/blt_rotate.h"

// A block of destination pixels: the first one and how many columns and rows (0: none).
struct BltPixels {
    int left = 0, top = 0, width = 0, height = 0;
};

// The words uploaded for the kernels and the shape they describe: column entries, then from rowsAt
// row entries.
struct BltPassTable {
    std::vector<oxa::oxa_int32> words;
    BltPixels pixels;
    int rowsAt = 0;
    // Plane copies: every sample on a source texel, the first at (plainLeft, plainTop) (BltPlainCopyOrigin).
    bool plainCopy = false;
    int plainLeft = 0, plainTop = 0;
    // Conversions to BGRA: the run of columns from runFirst on whose luma and chroma bytes follow on
    // from lumaLeft and chromaLeft (BltConversionRun). Luma scaling: the run of column pairs from
    // runFirst on whose windows advance three source columns every two pixels from lumaLeft on.
    int runFirst = 0, run = 0, lumaLeft = 0, chromaLeft = 0;
};

// Columns, both kinds: each destination column's taps are the source columns floor(x) - 1 + k
// (k = 0..3) clamped into the plane, which one 32-bit load from the column's window holds. For each
// tap k in turn, its shift in the window's word (0, 8, 16 or 24); the phases; the windows' first
// columns.

// Luma scaling of src onto dst (both inside their planes, dst at least one pixel), srcWidth the
// source plane's width. Rows: first source row (floor(y) - 1, before clamping), then phases. The
// longest run of column pairs whose windows advance three columns every two (run pairs from
// runFirst, the first window at lumaLeft; run 0 when there is none); the run's phases are those of
// the pairs' first columns in turn, then those of their second ones.
BltPassTable BuildLumaPassTable(const BltRect& src, const BltRect& dst, int srcWidth, oxa::oxa_uint32 phases);

// NV12-to-BGRA through the unrotated map m (m.rs01 and m.rs10 zero) onto the pixels of dstRect in a
// dstWidth x dstHeight image (at least one), source Y srcWidth x srcHeight, chroma chromaWidth
// texels wide. Columns go on with the chroma's linear-sampler texels i0 and i1 as a pair that one
// 32-bit load holds (its first texel, then the shifts of i0 and i1 in it, 0 or 16) and the weight of
// i1 (as float bits); rows: normalised source y, then normalised chroma y (float bits, before the
// allocated rows' factors).
BltPassTable BuildConversionPassTable(const BltAffineMap& m, const BltRect& dstRect, int dstWidth, int dstHeight,
                                      int srcWidth, int srcHeight, int chromaWidth, oxa::oxa_uint32 phases);

// The destination pixels an NV12-to-BGRA blit of dstRect writes in a width x height image: those
// inside both.
BltPixels BltConversionPixels(const BltRect& dstRect, int width, int height);
