// The host's adjustment of the strength record's adaptive strength.
#pragma once

#include "features/mosquitonoise/mosquito_noise_units.h"

namespace oxa {

// Adaptive filtration off sets the strength to 1. With synthetic detection
// on (1 Smooth, 2 Strong), a synthetic share r >= 0.7 of the last analysed
// frames together with an edged share >= 0.49 of the classified blocks
// lowers it to 1 - log100((a + b) x 50 + 1), a and b being how far r and the
// share lie toward 1 (Smooth), or to 0 (Strong). Otherwise it stays.
void MnrAdjustStrength(MnrStrengthInfo* info, bool adaptiveFiltration, oxa_int32 synthDetection, oxa_float r);

}  // namespace oxa
