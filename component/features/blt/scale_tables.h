// Coefficient tables of the bicubic and Lanczos scalers: 258 rows of four
// weights, rows 0..128 horizontal and 129..257 vertical. Row p of a direction
// weighs the samples at floor(x) - 1 .. floor(x) + 2 for the fraction p / 128;
// row 128 is {0, 1, 0, 0}.
#pragma once

#include "features/blt/blt_records.h"

constexpr oxa::oxa_uint32 BltBicubicFilterPhases = 128;
constexpr oxa::oxa_uint32 BltLanczosFilterPhases = 128;
constexpr int BltBicubicTableSize = 4 * 2 * (BltBicubicFilterPhases + 1);
constexpr int BltLanczosTableSize = 4 * 2 * (BltLanczosFilterPhases + 1);

// Keys' cubic with a = -0.9 in both directions.
void BuildBicubicTable(float table[BltBicubicTableSize]);

// Cutoff of the Lanczos window for ratio = source extent / destination extent:
// 1 for ratios of at least 1, lower for upscales.
float LanczosCutoff(float ratio);

// Horizontal table from the width ratio, vertical from the height ratio.
void BuildLanczosTable(const BltRect& srcRect, const BltRect& dstRect, float table[BltLanczosTableSize]);
