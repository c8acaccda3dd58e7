// "DeinterlaceMA2": motion-adaptive deinterlacing, luma blended between the
// next field and the vertical average by motion.
#pragma once

#include "features/deinterlace/motion_adaptive_filter.h"

namespace oxa {

class MA2Filter : public MotionAdaptiveFilter {
public:
    explicit MA2Filter(const OxaFilterParams* params);

    OxaResult DeclareProperties() override;

protected:
    MotionAdaptiveUnit* LumaUnit() override;
};

}  // namespace oxa
