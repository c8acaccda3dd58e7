// A progress callback that keeps every percentage it is given.
#pragma once

#include <vector>

#include "oxa/progress.h"

namespace testing_support {

class RecordingProgress : public oxa::OxaProgressCallback {
public:
    oxa::OxaResult ReportProgress(oxa::oxa_uint32 percent) override {
        reports.push_back(percent);
        return oxa::OxaResult::Ok;
    }
    std::vector<oxa::oxa_uint32> reports;
};

}  // namespace testing_support
