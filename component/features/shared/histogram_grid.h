// The grid of the luma histogram program (dynamic contrast's), which
// mosquito-noise reduction and false-contour removal launch too.
#pragma once

#include "oxa/types.h"

namespace oxa {

// Rows a band of the histogram program has at least (its DC_BAND_ROWS).
inline constexpr int kHistogramBandRows = 32;

// global = one group of local a band of the rows startY .. height - 1 (one
// group when there are none). The bands take the groups in their order, and
// the device hands each of its threads a run of consecutive groups, so groups
// past the last band leave every band to one or two threads.
void HistogramGrid(int height, int startY, const qor_size local[3], qor_size global[3]);

}  // namespace oxa
