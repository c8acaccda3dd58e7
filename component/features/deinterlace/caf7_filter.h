// "DeinterlaceCAF7": directional motion-adaptive deinterlacing, luma
// interpolated along edges and clamped by motion, chroma as MA2's.
#pragma once

#include "features/deinterlace/motion_adaptive_filter.h"

namespace oxa {

class CAF7Filter : public MotionAdaptiveFilter {
public:
    explicit CAF7Filter(const OxaFilterParams* params);

    OxaResult DeclareProperties() override;

protected:
    MotionAdaptiveUnit* LumaUnit() override;
};

}  // namespace oxa
