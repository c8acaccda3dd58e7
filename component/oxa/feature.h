// What the processor creates by name and enqueues: one filter or a pipeline,
// with its own properties.
#pragma once

#include "oxa/property_storage_ex.h"

namespace oxa {

class OxaFeature : public virtual OxaPropertyStorageEx, public virtual OxaInterface {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A1112, 0x0112, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x11, 0x12, 0x01}};
        return id;
    }
    // Starts the stream afresh: drops per-stream resources and history.
    virtual OxaResult Reset() = 0;
};

}  // namespace oxa
