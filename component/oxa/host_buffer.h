// A reference-counted block of host memory.
#pragma once

#include "oxa/object.h"

namespace oxa {

class OxaPropertyStorage;

class OxaHostBuffer : public virtual OxaInterface {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A1131, 0x0113, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x11, 0x13, 0x01}};
        return id;
    }
    // size bytes, not cleared, freed with the object; 3 when an allocation fails.
    static OxaResult Create(qor_size size, OxaHostBuffer** out);

    virtual qor_size GetSize() = 0;
    virtual void* GetData() = 0;
};

// The host buffer behind obj, null when it is none; no reference is added.
OxaHostBuffer* QueryHostBufferInterface(OxaInterface* obj);
// The host buffer held as an Interface value under name, null when absent,
// of another tag, null, or not a host buffer; no reference is added.
OxaHostBuffer* GetHostBufferProperty(OxaPropertyStorage* storage, const wchar_t* name);

}  // namespace oxa
