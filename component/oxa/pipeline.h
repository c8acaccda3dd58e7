// A pipeline creates sub-features and, per frame, enqueues them on the processor.
#pragma once

#include "oxa/object.h"

namespace oxa {

class OxaPipeline : public virtual OxaObject {
public:
    virtual OxaResult Init() = 0;
    virtual OxaResult Reset() = 0;
    virtual OxaResult Terminate() = 0;
    // Called by the processor's EnqueueFeature.
    virtual OxaResult Execute() = 0;
};

}  // namespace oxa
