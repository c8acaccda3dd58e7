/*
 * Sizes the histogram launch from the rows below startY.
 */
#include "features/shared/histogram_grid.h"

#include <algorithm>

namespace oxa {

void HistogramGrid(int height, int startY, const qor_size local[3], qor_size global[3]) {
    const int rows = std::max(height - startY, 1);
    // Rounds up: 100 rows give (100 + 31) / 32 = 4 bands.
    const qor_size bands = static_cast<qor_size>((rows + kHistogramBandRows - 1) / kHistogramBandRows);
    global[0] = local[0];
    global[1] = bands * local[1];
    global[2] = 1;
}

}  // namespace oxa
