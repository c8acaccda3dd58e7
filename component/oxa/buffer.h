// A device buffer: a flat array of bytes on the compute device.
#pragma once

#include "oxa/memory_types.h"
#include "oxa/object.h"

namespace oxa {

class OxaBuffer : public OxaInterface {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A0002, 0x0000, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x00, 0x00, 0x02}};
        return id;
    }
    virtual OxaMemoryFlags GetMemoryFlags() = 0;
    virtual qor_size GetSize() = 0;
    virtual OxaResult CopyToHost(const OxaSync& sync, qor_size size, void* dst) = 0;
    virtual OxaResult CopyFromHost(const OxaSync& sync, qor_size size, const void* src) = 0;
    virtual OxaResult Lock(const OxaLock& lock, void** ptr) = 0;
    virtual OxaResult Unlock() = 0;
    virtual OxaResult Zero() = 0;
    virtual OxaResult Fill(qor_size offset, qor_size size, const void* pattern, qor_size patternSize) = 0;
    virtual OxaResult Copy(OxaBuffer* dst) = 0;
    virtual OxaResult CopyRegion(qor_size srcOffset, qor_size size, OxaBuffer* dst, qor_size dstOffset) = 0;
    // A new buffer with this one's bytes, carrying one reference; null on failure.
    virtual OxaBuffer* Clone(const OxaMemoryFlags& flags) = 0;
};

}  // namespace oxa
