// The host's frame analysis of the luma histogram.
#pragma once

#include "oxa/types.h"

namespace oxa {

struct FcrPeaks {
    int count = 0;       // peaks begun
    float average = 0;   // mean width of the peaks (0 without peaks)
};

// The peaks of bins 17 .. 255 in one scan; a peak begun fewer than 8 bins
// after the previous one runs to bin 256.
FcrPeaks FcrScanPeaks(const oxa_uint32* bins);

// Shifts the frame's verdict into history and returns the luma strength:
// lowered once this frame and the three before it qualified.
oxa_int32 FcrAdvanceHistory(oxa_uint32& history, const FcrPeaks& peaks, oxa_int32 strength);

}  // namespace oxa
