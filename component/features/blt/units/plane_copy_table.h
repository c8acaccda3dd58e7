// The table form of the bilinear plane copies, which the table scaler's launch takes the chroma's
// from as well.
#pragma once

#include "features/blt/blt_rotate.h"
#include "features/blt/units/blt_pass_buffers.h"

// Chroma columns per work item of the table form's runs of quads.
constexpr int kBltChromaRunSpan = 128;

// A plane copy: its map, its destination rectangle on the plane and, where the table form takes it
// (maps without rotation at rectangles of whole or half pixels), its pixels and column table.
struct BltPlaneCopy {
    BltAffineMap m;
    BltRect dst;
    bool table = false;
    BltPixels px;
    oxa::OxaBuffer* columns = nullptr;  // passes' Table(); null when px is empty
};

// The copy of srcRect onto dstRect (in luma pixels, halved onto a chroma plane) from pSrc onto pDst
// at angle, its column table kept in passes; with quads, a chroma table has its run of quads
// (BltChromaQuadRun).
oxa::OxaResult BltPlaneCopyTable(oxa::OxaDevice* device, BltPassBuffers& passes, oxa::OxaImage* pSrc,
                                 oxa::OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                                 oxa::oxa_uint32 angle, bool chroma, bool quads, BltPlaneCopy* out);
