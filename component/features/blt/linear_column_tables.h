// Column tables of the bilinear kernels for maps without rotation: for each destination pixel
// column the two source texels and the weight of the second, computed in single precision in the
// order the kernels and the prelude's linear read use.
#pragma once

#include "features/blt/blt_rotate.h"
#include "features/blt/scale_pass_tables.h"

// The linear-sampler columns (normalised coordinates, clamp to edge) of one axis of n texels,
// appended to t for the positions ps: every i0, then every i1, then every weight of i1 (float bits).
void AddLinearColumns(const float* ps, int count, int n, BltPassTable* t);

// The plane copy of words of samples (4 or 2) pixels from base on: columns first .. first + count - 1
// (first >= base) of a destination width pixels wide, through the map m (m.rs01 zero) onto a
// source srcWidth texels wide, as texel pairs (8-bit shifts for 4 samples, else 16-bit ones); no
// words when some pair is not one.
BltPassTable BuildCopyColumnTable(const BltAffineMap& m, int base, int first, int count, int samples, int width,
                                  int srcWidth);

// The same columns as texel pairs: for each position the first texel q of a pair that holds both,
// and each one's shift in the pair's bits (0, or shift for the second texel), then the weights.
// False, with nothing appended, when some position's two texels are not neighbours.
bool AddPairColumns(const float* ps, int count, int n, int shift, BltPassTable* t);

// Whether a plane copy's table form reads every sample on a source texel, so that its bytes are a
// source rectangle's: columns, count texel pairs as AddPairColumns leaves them (shift that of their
// second texels), put each column c on texel *srcLeft + c, and the map's rows top .. top + rows - 1
// of a destination dstHeight rows high put row r on row *srcTop + r of a source srcHeight rows high
// (at most 4096, which keeps the device's rows within a thousandth of a row of the host's).
bool BltPlainCopyOrigin(const BltPassTable& columns, int count, int shift, const BltAffineMap& m, int top, int rows,
                        int dstHeight, int srcHeight, int* srcLeft, int* srcTop);

// The longest run of quads of a chroma plane copy's count columns (BuildCopyColumnTable's texel
// pairs, 16-bit shifts) whose pairs advance six texels a quad: with L = chromaLeft + 6n (at least
// 1), column 4n's pair of quad n from runFirst on starts at texel L or L - 1, 4n + 1's at L + 1,
// 4n + 2's at L + 3 or L + 2 and 4n + 3's at L + 4, each pair's second texel the next one: t's
// runFirst, run (quads) and chromaLeft (run 0 when there is none). The run's first texels and
// weights are then laid out by quads: column 4n + k's at runFirst + k * run + n.
void BltChromaQuadRun(int count, BltPassTable* t);

// NV12 to BGRA: columns first .. first + count - 1 of a destination dstWidth pixels wide through m
// (m.rs01 zero), as pairs of the luma columns (lumaWidth texels, 8-bit shifts) and then of the
// chroma ones (chromaWidth texels, sampled muvx destination pixels right, 16-bit shifts); no words
// when some pair is not one.
BltPassTable BuildConversionColumnTable(const BltAffineMap& m, int first, int count, int dstWidth, float muvx,
                                        int lumaWidth, int chromaWidth);

// The longest run of columns of a conversion table of count columns (BuildConversionColumnTable),
// from column 0 or 1 on, whose luma pairs are texels lumaLeft + x and the next or start one texel
// back, and whose chroma pairs start at byte chromaLeft + x or one or two back, each texel read
// clamped into the lumaWidth or chromaWidth texels of its row: t's runFirst, run, lumaLeft and
// chromaLeft (run 0 when there is none). A run appends three blocks of count words: for its columns
// all ones where the luma pair starts one back, then where the chroma pair starts one and two back.
void BltConversionRun(int count, int lumaWidth, int chromaWidth, BltPassTable* t);
