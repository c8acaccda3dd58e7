// A snapshot of a frame that holds one reference on each of its planes.
#pragma once

#include "oxa/frame.h"

namespace oxa {

class OxaFrameStorage : public OxaFrame, public virtual OxaInterface {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A1133, 0x0113, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x11, 0x13, 0x03}};
        return id;
    }
    // Copies source's meta and planes set and shares its planes; 12 for a null
    // source, 4 when the allocation fails.
    static OxaResult Create(OxaFrame* source, OxaFrameStorage** out);
};

}  // namespace oxa
