// A kernel of the device, owned by its slot: callers never delete it.
#pragma once

#include "oxa/buffer.h"
#include "oxa/image.h"

namespace oxa {

// Abstract interface through which callers bind arguments by index and then start a run with
// Execute. Images can be bound as they are, under another channel order and type, or as a buffer;
// plain values go through SetArgInt, SetArgFloat or the untyped SetArg. Bindings that name no
// access direction count as InOut.
class OxaKernel : public OxaObject {
public:
    virtual OxaResult SetArgImage(oxa_uint32 index, OxaImage* image, const OxaInOut& inOut = OxaInOut::InOut) = 0;
    virtual OxaResult SetArgImageAs(oxa_uint32 index, OxaImage* image, const OxaChannelOrder& order,
                                    const OxaChannelType& type, const OxaInOut& inOut = OxaInOut::InOut) = 0;
    virtual OxaResult SetArgImageAsBuffer(oxa_uint32 index, OxaImage* image,
                                          const OxaInOut& inOut = OxaInOut::InOut) = 0;
    virtual OxaResult SetArgBuffer(oxa_uint32 index, OxaBuffer* buffer, const OxaInOut& inOut = OxaInOut::InOut) = 0;
    virtual OxaResult SetArgInt(oxa_uint32 index, oxa_int32 value) = 0;
    // Separate from the signed overload, so a 64-bit argument is ambiguous and needs a cast.
    virtual OxaResult SetArgInt(oxa_uint32 index, oxa_uint32 value) = 0;
    virtual OxaResult SetArgFloat(oxa_uint32 index, oxa_float value) = 0;
    virtual OxaResult SetArg(oxa_uint32 index, qor_size size, const void* data) = 0;
    virtual OxaResult GetCompileWorkgroupSize(qor_size local[3]) = 0;
    virtual OxaResult Execute(oxa_uint32 dims, const qor_size* offset, const qor_size* global,
                              const qor_size* local) = 0;
};

}  // namespace oxa
