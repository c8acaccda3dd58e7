/*
 * Computes on the host the next coarser pyramid level, for comparison with device output. It
 * filters rows into floats, then filters those columns and converts to bytes, using the size rules
 * and arithmetic helpers from the feature's own headers, so it checks how the passes are carried
 * out rather than those helpers.
 */
#include "pyramidscaler/pyramid_reference.h"

#include <algorithm>

#include "features/pyramidscaler/pyramid_scale_math.cl.h"
#include "features/pyramidscaler/pyramid_scaler_units.h"

namespace testing_support {

Bytes PyramidLevelReference(const Bytes& in, int width, int height, int pixelSize) {
    const int outWidth = oxa::PyramidLevelWidth(width, pixelSize);
    const int outHeight = oxa::PyramidLevelHeight(height);
    const int rowBytes = width * pixelSize, outRowBytes = outWidth * pixelSize;
    // Rows of the horizontal pass, every input row.
    std::vector<float> across(static_cast<size_t>(height) * outRowBytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < outWidth; ++x)
            for (int c = 0; c < pixelSize; ++c) {
                // Taps outside the row repeat its edge. With width 66 the output is 36 wide, so x
                // = 35 centres on 70 and all five taps read column 65.
                const auto at = [&](int dx) {
                    const int p = std::clamp(2 * x + dx, 0, width - 1);
                    return static_cast<float>(in[static_cast<size_t>(y) * rowBytes + p * pixelSize + c]);
                };
                across[static_cast<size_t>(y) * outRowBytes + x * pixelSize + c] =
                    oxa::pyr_half_band(at(-3), at(-1), at(0), at(1), at(3));
            }
    Bytes out(static_cast<size_t>(outHeight) * outRowBytes);
    for (int y = 0; y < outHeight; ++y)
        for (int i = 0; i < outRowBytes; ++i) {
            const auto at = [&](int dy) {
                return across[static_cast<size_t>(std::clamp(2 * y + dy, 0, height - 1)) * outRowBytes + i];
            };
            // Conversion to a byte happens only here; the horizontal results stay floats, so
            // rounding occurs once.
            out[static_cast<size_t>(y) * outRowBytes + i] =
                oxa::pyr_byte(oxa::pyr_half_band(at(-3), at(-1), at(0), at(1), at(3)));
        }
    return out;
}

}  // namespace testing_support
