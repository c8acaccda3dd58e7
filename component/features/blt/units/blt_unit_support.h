// What the Blt units share: checked calls, work sizes and rectangle clipping.
#pragma once

#include "features/blt/blt_records.h"
#include "features/blt/blt_rotate.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

// Work items along one axis, local of them per group, for items of perItem
// pixels starting at first that reach at least up to end.
oxa::qor_size BltItemsCovering(float first, float end, oxa::qor_size perItem, oxa::qor_size local);

// The arguments that the NV12-to-BGRA kernels take from *index on: each
// source plane's height and rows allocated.
oxa::OxaResult BltSetSourceRows(const wchar_t* facility, const wchar_t* file, oxa::OxaKernel* pKernel,
                                oxa::oxa_uint32* index, oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV);

// The arguments that both NV12-to-BGRA map kernels take from *index on: the
// destination's width and height, the source rows (BltSetSourceRows), the
// destination pitch, and the map m.
oxa::OxaResult BltSetConversionGeometry(const wchar_t* facility, const wchar_t* file, oxa::OxaKernel* pKernel,
                                        oxa::oxa_uint32* index, oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV,
                                        oxa::OxaImage* pDstRGB, const BltAffineMap& m);

// Runs a kernel whose work items each write one 32-bit word (perItem pixels)
// of one row: from rect's left edge rounded down to a word to its right
// edge, over every row it touches.
oxa::OxaResult BltExecuteOverWords(const wchar_t* facility, const wchar_t* file, oxa::OxaKernel* pKernel,
                                   const BltRect& rect, oxa::qor_size perItem);

// The texels of one row of image viewed with texels of texelBytes bytes, as the prelude counts them.
int BltViewTexels(oxa::OxaImage* image, int texelBytes);

// The pixel columns of BltExecuteOverWords's items that start left of rect's right edge.
int BltWordColumns(const BltRect& rect, int perItem);

// Runs a kernel of one work item per pixel over width x height pixels (both at least 1) in groups of
// one row: the whole row up to 1024 columns, else the fewest groups of equal size (a multiple of 8,
// at most 1024) that cover it, the last moved back to end with the row (see blt_group_first).
oxa::OxaResult BltExecuteOverPixels(const wchar_t* facility, const wchar_t* file, oxa::OxaKernel* pKernel, int width,
                                    int height);

// Runs a kernel whose work items each write span consecutive pixels of one row (fewer at its end) over
// width x height pixels (both at least 1), one row's items a group.
oxa::OxaResult BltExecuteOverSpans(const wchar_t* facility, const wchar_t* file, oxa::OxaKernel* pKernel, int width,
                                   int height, int span);

// Runs the weights kernel: for each of the table's width destination columns, the four horizontal
// weights of its phase (word 4 * width + x of positions) into weights.
oxa::OxaResult BltExpandWeights(const wchar_t* facility, const wchar_t* file, oxa::OxaDevice* device,
                                oxa::OxaBuffer* positions, int width, oxa::OxaImage* pCoefficients,
                                oxa::OxaBuffer* weights);

// True when the coefficient image holds both directions' phases + 1 rows of four floats.
bool BltCoefficientsHold(oxa::OxaImage* pCoefficients, oxa::oxa_uint32 phases);

// The kernel of a pass with the gamma stage, or (gamma 1) its form without one; a missing one is
// traced with its call text and gives null.
oxa::OxaKernel* BltGammaKernel(const wchar_t* facility, const wchar_t* file, oxa::OxaDevice* device,
                               oxa::oxa_float gamma, oxa::oxa_uint64 withGamma, const wchar_t* withGammaCall,
                               oxa::oxa_uint64 noGamma, const wchar_t* noGammaCall);

// True when the map forms' items write exactly the pixels BltConversionPixels gives for rect, which
// the table forms run over: its edges are whole or half pixels, a top of half a pixel not below 0.
bool BltTablePixelsExact(const BltRect& rect);

// Clips dst to [0, width) x [0, height) and src in proportion (angle 0).
void BltClipToPlane(BltRect& src, BltRect& dst, float width, float height);
// rect within [0, width) x [0, height).
BltRect BltIntersectPlane(const BltRect& rect, float width, float height);
