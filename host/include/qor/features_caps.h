// Which picture-quality features the graphics driver supports, per property name.
#pragma once

#include "qor/interface.h"

namespace qor {

class QORVideoProcessorFeaturesCaps : public virtual QORInterface {
public:
    // Asks the driver again for a stream of that size, interlacing and
    // DeinterlacingMode value.
    virtual QOR_RESULT Update(qor_int32 width, qor_int32 height, bool interlaced, qor_int32 mode) = 0;
    virtual bool HasCapability(const wchar_t* name) = 0;
    virtual bool IsCapabilitySupported(const wchar_t* name) = 0;
    virtual qor_uint32 RefCount() = 0;
};

}  // namespace qor
