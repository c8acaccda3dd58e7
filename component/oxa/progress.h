// Receives the progress of a long operation (kernel building at device Init).
#pragma once

#include "oxa/types.h"

namespace oxa {

class OxaProgressCallback {
public:
    virtual ~OxaProgressCallback() = default;
    virtual OxaResult ReportProgress(oxa_uint32 percent) = 0;
};

}  // namespace oxa
