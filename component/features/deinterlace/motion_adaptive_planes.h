// The size checks that the motion-adaptive CL launch and CPU loop share.
#pragma once

#include "features/deinterlace/motion_adaptive_unit.h"

namespace oxa {

// No plane is null; with h = the output's rows / 2, the fields hold h rows and
// the maps 2h rows, each at least as many bytes per row as the output.
bool MotionAdaptivePlanesFit(const MotionAdaptivePlanes& planes);

// MotionAdaptivePlanesFit, traced under trace when false.
bool MotionAdaptiveCheckPlanes(const MotionAdaptiveTrace& trace, const MotionAdaptivePlanes& planes);

}  // namespace oxa
