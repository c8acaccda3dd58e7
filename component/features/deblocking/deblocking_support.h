// What the deblocking units share: the block map of a Y plane and the checks
// of their arguments.
#pragma once

#include <initializer_list>

#include "oxa/buffer.h"
#include "oxa/image.h"

namespace oxa {

inline constexpr oxa_int32 kDeblockingBlockSize = 8;

// Blocks across and down; partial blocks at the right and bottom are not processed.
struct DeblockingBlockMap {
    oxa_int32 width;
    oxa_int32 height;
    qor_size Blocks() const { return static_cast<qor_size>(width) * static_cast<qor_size>(height); }
    bool Empty() const { return width <= 0 || height <= 0; }
};

inline DeblockingBlockMap DeblockingBlockMapOf(oxa_int32 width, oxa_int32 height) {
    return {width / kDeblockingBlockSize, height / kDeblockingBlockSize};
}

// Ok when y is an 8-bit plane and every map holds one 4-byte entry per block
// of it (of map); otherwise traced in the failed-condition form under
// facility: 12 for a null argument, 2 for one that does not fit.
OxaResult DeblockingCheckPlane(const wchar_t* file, const wchar_t* facility, OxaImage* y,
                               std::initializer_list<OxaBuffer*> maps);
OxaResult DeblockingCheckMaps(const wchar_t* file, const wchar_t* facility, DeblockingBlockMap map,
                              std::initializer_list<OxaBuffer*> maps);
// The same, and uv an RG plane that holds y's 8 x 8 chroma blocks.
OxaResult DeblockingCheckPlanes(const wchar_t* file, const wchar_t* facility, OxaImage* y, OxaImage* uv,
                                std::initializer_list<OxaBuffer*> maps);

}  // namespace oxa
