// An array of per-level objects, each held by one reference.
#pragma once

#include "oxa/object.h"

namespace oxa {

class OxaPropertyStorage;

class OxaPyramidStorage : public virtual OxaInterface {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A1134, 0x0113, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x11, 0x13, 0x04}};
        return id;
    }
    // levels empty entries; 4 when an allocation fails.
    static OxaResult Create(oxa_uint32 levels, OxaPyramidStorage** out);

    // Releases every entry and frees the levels: GetLevelsCount is 0 afterwards.
    virtual void Clear() = 0;
    virtual oxa_uint32 GetLevelsCount() = 0;
    // Null for level >= GetLevelsCount(); no reference is added.
    virtual OxaInterface* Get(oxa_uint32 level) = 0;
    // Holds obj (may be null) at level and releases what it replaces; 1 for
    // level >= GetLevelsCount().
    virtual OxaResult Set(oxa_uint32 level, OxaInterface* obj) = 0;
};

// The pyramid behind obj, null when it is none; no reference is added.
OxaPyramidStorage* QueryPyramidStorageInterface(OxaInterface* obj);
// The pyramid held as an Interface value under name, null when absent, of
// another tag, null, or not a pyramid; no reference is added.
OxaPyramidStorage* GetPyramidStorageProperty(OxaPropertyStorage* storage, const wchar_t* name);

}  // namespace oxa
