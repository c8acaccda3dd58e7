// The frame of the processing chain: planes held by reference, and the rules
// for attaching, allocating, sharing and moving them.
#pragma once

#include "oxa/frame.h"
#include "oxa/memory_types.h"

namespace oxa {

class OxaDevice;

// The image a plane of a format must be.
struct OxaPlaneDesc {
    OxaChannelOrder order;
    OxaChannelType type;
    oxa_int32 width;
    oxa_int32 height;
};

class OxaFrameImpl : public OxaFrame {
public:
    OxaFrameImpl() = default;
    // Format, type and size given, no planes, no allowed planes.
    OxaFrameImpl(const OxaFrameFormat& format, const OxaFrameType& type, oxa_int32 width, oxa_int32 height);
    ~OxaFrameImpl() override;
    OxaFrameImpl(const OxaFrameImpl&) = delete;
    OxaFrameImpl& operator=(const OxaFrameImpl&) = delete;

    OxaFrameFormat GetFormat() override { return m_format; }
    OxaFrameType GetType() override { return m_type; }
    oxa_int32 GetWidth() override { return m_width; }
    oxa_int32 GetHeight() override { return m_height; }
    OxaImage* GetPlane(const OxaPlaneId& id) override;
    oxa_uint32 GetPlanesCount() override;
    OxaPlanesSet GetPlanesSet() override { return m_planesSet; }
    // 13 for a plane outside the allowed planes.
    OxaResult AttachPlane(const OxaPlaneId& id, OxaImage* image) override;

    // Not limited by the allowed planes. An image that does not match the
    // plane's descriptor is not attached (Ok); null empties the plane.
    OxaResult AttachPlaneInternal(const OxaPlaneId& id, OxaImage* image);
    // other is not null and has this frame's format, type and size.
    bool HasSameMeta(OxaFrame* other);
    void ReleasePlanes();
    // New device images for the planes, in id order; the first failure stops.
    OxaResult AllocatePlanes(OxaDevice* device, const OxaPlanesSet& planes);
    // Shares src's planes for in-place work; a plane referenced elsewhere is
    // cloned instead.
    OxaResult AttachFrom(OxaFrameImpl* src, const OxaPlanesSet& planes);
    // Takes src's planes (and its meta when it differs); src keeps none.
    OxaResult MoveFrom(OxaFrameImpl* src);
    // The image that plane id of this frame's format and size must be; false
    // when the format has no such plane.
    bool GetPlaneDesc(const OxaPlaneId& id, OxaPlaneDesc* desc) const;

    void SetMeta(const OxaFrameFormat& format, const OxaFrameType& type, oxa_int32 width, oxa_int32 height);
    OxaPlanesSet GetAllowedPlanes() const { return m_allowedPlanes; }
    void SetAllowedPlanes(const OxaPlanesSet& planes) { m_allowedPlanes = planes; }

private:
    // Replaces the plane at index (the new one acquired) and keeps the set in step.
    void StorePlane(oxa_uint32 index, OxaImage* image);
    // Stores image at index with the reference the caller hands over, and
    // releases the reference held before (also when it is the same image).
    void AdoptPlane(oxa_uint32 index, OxaImage* image);

    OxaImage* m_planes[OxaMaxPlanes] = {};
    OxaPlanesSet m_planesSet = OxaPlanesSet::None;
    OxaPlanesSet m_allowedPlanes = OxaPlanesSet::None;
    OxaFrameFormat m_format = OxaFrameFormat{0};
    OxaFrameType m_type = OxaFrameType::Unknown;
    oxa_int32 m_width = 0;
    oxa_int32 m_height = 0;
};

}  // namespace oxa
