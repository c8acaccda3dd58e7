// A picture as the processing chain sees it: format, type, size and up to six
// planes, each a device image held by reference. Frames are plain objects;
// OxaObject is a virtual base so that a frame that is also an interface (a
// frame storage) holds one.
#pragma once

#include "oxa/frame_meta.h"
#include "oxa/image.h"

namespace oxa {

class OxaFrame : public virtual OxaObject {
public:
    virtual OxaFrameFormat GetFormat() = 0;
    virtual OxaFrameType GetType() = 0;
    virtual oxa_int32 GetWidth() = 0;
    virtual oxa_int32 GetHeight() = 0;
    // The plane at id, null when empty or id >= 6; no reference is added.
    virtual OxaImage* GetPlane(const OxaPlaneId& id) = 0;
    // Number of planes that are not null.
    virtual oxa_uint32 GetPlanesCount() = 0;
    virtual OxaPlanesSet GetPlanesSet() = 0;
    virtual OxaResult AttachPlane(const OxaPlaneId& id, OxaImage* image) = 0;
};

// The frame's format, type, size and planes set.
inline OxaFrameMeta OxaMetaOf(OxaFrame& frame) {
    return {frame.GetFormat(), frame.GetType(), frame.GetWidth(), frame.GetHeight(), frame.GetPlanesSet()};
}

}  // namespace oxa
