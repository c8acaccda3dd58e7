// Colour matrices of the output stage: the YUV-to-RGB conversion table with
// brightness, contrast, hue and saturation folded in, the 3x4 matrices that
// the kernels read, and their inverses.
#pragma once

#include "oxa/types.h"

constexpr int BltMatrixFloats = 12;

// Offsets (Y, U, V) in 8-bit levels, then the (Y, U, V) coefficients of R, G
// and B. range: 2..5; another value is traced and takes the BT.601 full row.
void FillConversionTable(oxa::oxa_float brightness, oxa::oxa_float contrast, oxa::oxa_float hue,
                         oxa::oxa_float saturation, const oxa::oxa_int32* range, float table[BltMatrixFloats]);

// Rows R, G, B of (cY, cU, cV, offset) for normalised (Y, U, V, 1).
void BltForwardMatrix(const float table[BltMatrixFloats], float matrix[BltMatrixFloats]);

// Rows V, U, Y of (from B, from G, from R, offset) for normalised (B, G, R, 1);
// false (traced) for a range outside 2..5.
bool BltInverseMatrix(oxa::oxa_int32 range, float matrix[BltMatrixFloats]);

// inverse after forward: normalised (Y, U, V, 1) to rows V, U, Y; each
// element summed in double precision and rounded once.
void BltComposedMatrix(const float inverse[BltMatrixFloats], const float forward[BltMatrixFloats],
                       float composed[BltMatrixFloats]);
