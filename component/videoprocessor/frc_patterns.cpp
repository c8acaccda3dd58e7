/*
 * Maps an input's frame duration to the pattern that expands it to 60 outputs per second.
 */
#include "videoprocessor/frc_patterns.h"

namespace qor {

// Pattern 3 turns 5 inputs into 3+2+3+2+2 = 12 outputs, so 25 become 60.
const qor_int32 kFrcPatterns[kFrcPatternCount][6] = {
    {kFrcGroupEnd},
    {3, 2, kFrcGroupEnd},
    {2, kFrcGroupEnd},
    {3, 2, 3, 2, 2, kFrcGroupEnd},
};

qor_uint32 FrcPatternForDuration(qor_int64 duration) {
    if (duration <= 0) return kFrcPatternNone;
    // Rounding admits nearby rates: 417083 gives 23.98, which becomes 24.
    const qor_int64 rate = static_cast<qor_int64>(10000000.0 / static_cast<double>(duration) + 0.5);
    switch (rate) {
        case 24: return 1;
        case 30: return 2;
        case 25: return 3;
        default: return kFrcPatternNone;
    }
}

}  // namespace qor
