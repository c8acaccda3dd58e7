/*
 * Holds a frame's planes as counted image references and keeps the planes set in step with them.
 * Plane changes go through AdoptPlane, which takes over a reference the caller already has, or
 * through StorePlane, which adds one first; MoveFrom alone also empties the source's slots
 * directly. GetPlaneDesc derives the image each plane must be from the frame's format and size,
 * both for checking attached images and for allocating new ones.
 */
#include "oxa/frame_impl.h"

#include "oxa/device.h"

namespace oxa {

namespace {

oxa_uint32 IndexOf(const OxaPlaneId& id) { return static_cast<oxa_uint32>(id); }

bool Matches(OxaImage* image, const OxaPlaneDesc& desc) {
    return image->GetChannelOrder() == desc.order && image->GetChannelType() == desc.type &&
           image->GetWidth() == desc.width && image->GetHeight() == desc.height;
}

// True when someone besides the caller's holder keeps image.
bool HeldElsewhere(OxaImage* image) {
    // Release reports the references left, so the extra Acquire is a way to read the count: 1
    // means only the caller's holder, 2 or more means someone else as well.
    image->Acquire();
    return image->Release() > 1;
}

}  // namespace

OxaFrameImpl::OxaFrameImpl(const OxaFrameFormat& format, const OxaFrameType& type, oxa_int32 width,
                           oxa_int32 height)
    : m_format(format), m_type(type), m_width(width), m_height(height) {}

OxaFrameImpl::~OxaFrameImpl() { ReleasePlanes(); }

OxaImage* OxaFrameImpl::GetPlane(const OxaPlaneId& id) {
    const oxa_uint32 index = IndexOf(id);
    return index < OxaMaxPlanes ? m_planes[index] : nullptr;
}

oxa_uint32 OxaFrameImpl::GetPlanesCount() {
    oxa_uint32 count = 0;
    for (OxaImage* plane : m_planes)
        if (plane) ++count;
    return count;
}

OxaResult OxaFrameImpl::AttachPlane(const OxaPlaneId& id, OxaImage* image) {
    // Only this public entry checks the allowed planes; AttachPlaneInternal goes without that
    // check.
    if (!OxaHasPlane(m_allowedPlanes, id)) return OxaResult::WrongState;
    return AttachPlaneInternal(id, image);
}

bool OxaFrameImpl::GetPlaneDesc(const OxaPlaneId& id, OxaPlaneDesc* desc) const {
    if (m_format == OxaFrameFormat::NV12 && id == OxaPlaneId::PlaneY) {
        *desc = {OxaChannelOrder::R, OxaChannelType::UnsignedInt8, m_width, m_height};
        return true;
    }
    if (m_format == OxaFrameFormat::NV12 && id == OxaPlaneId::PlaneUV) {
        *desc = {OxaChannelOrder::RG, OxaChannelType::UnsignedInt8, m_width / 2, m_height / 2};
        return true;
    }
    if (m_format == OxaFrameFormat::BGRA && id == OxaPlaneId::PlaneBGRA) {
        *desc = {OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, m_width, m_height};
        return true;
    }
    return false;
}

OxaResult OxaFrameImpl::AttachPlaneInternal(const OxaPlaneId& id, OxaImage* image) {
    if (image) {
        OxaPlaneDesc desc;
        // An image that does not fit is ignored with Ok and the old plane stays, so a caller who
        // must know reads the plane back. A null image skips the check and clears the plane.
        if (!GetPlaneDesc(id, &desc) || !Matches(image, desc)) return OxaResult::Ok;
    }
    const oxa_uint32 index = IndexOf(id);
    if (index < OxaMaxPlanes) StorePlane(index, image);
    return OxaResult::Ok;
}

bool OxaFrameImpl::HasSameMeta(OxaFrame* other) {
    return other && OxaSameFrameMeta(OxaMetaOf(*this), OxaMetaOf(*other));
}

void OxaFrameImpl::ReleasePlanes() {
    for (oxa_uint32 i = 0; i < OxaMaxPlanes; ++i) AdoptPlane(i, nullptr);
}

OxaResult OxaFrameImpl::AllocatePlanes(OxaDevice* device, const OxaPlanesSet& planes) {
    if (!device) return OxaResult::InvalidPointer;
    OxaResult result = OxaResult::Ok;
    for (oxa_uint32 i = 0; i < OxaMaxPlanes && result == OxaResult::Ok; ++i) {
        const OxaPlaneId id{i};
        if (!OxaHasPlane(planes, id)) continue;
        // The old image is let go before the new one is requested, so this frame does not hold
        // both at once.
        AdoptPlane(i, nullptr);
        OxaPlaneDesc desc;
        if (!GetPlaneDesc(id, &desc)) {
            result = OxaResult::Fail;
            continue;
        }
        OxaImage* image = nullptr;
        device->AllocImage(desc.order, desc.type, device->GetDefaultTilingMode(), device->GetDefaultMemoryFlags(),
                           desc.width, desc.height, &image);
        if (!image) {
            // Setting the result ends the loop at its condition. Planes allocated before the
            // failure stay attached.
            result = OxaResult::OutOfMemory;
            continue;
        }
        AdoptPlane(i, image);
    }
    return result;
}

OxaResult OxaFrameImpl::AttachFrom(OxaFrameImpl* src, const OxaPlanesSet& planes) {
    if (!HasSameMeta(src)) return OxaResult::MetaMismatch;
    if (src == this || planes == OxaPlanesSet::None) return OxaResult::Ok;
    for (oxa_uint32 i = 0; i < OxaMaxPlanes; ++i) {
        if (!OxaHasPlane(planes, OxaPlaneId{i})) continue;
        OxaImage* shared = src->m_planes[i];
        if (shared && HeldElsewhere(shared)) {
            // An image that others hold too is copied, and the clone's reference becomes this
            // frame's. This also happens when this frame already shares the image from an earlier
            // call.
            AdoptPlane(i, shared->Clone());
        } else {
            // The source is the only holder, so both frames now share the image. A null source
            // plane clears this one.
            StorePlane(i, shared);
        }
    }
    return OxaResult::Ok;
}

OxaResult OxaFrameImpl::MoveFrom(OxaFrameImpl* src) {
    if (!src) return OxaResult::MetaMismatch;
    if (src == this) return OxaResult::Ok;
    if (!HasSameMeta(src)) {
        // The old planes were made for the old format and size, so they go before the meta
        // changes. With equal meta they stay wherever the source has no plane.
        ReleasePlanes();
        SetMeta(src->m_format, src->m_type, src->m_width, src->m_height);
    }
    for (oxa_uint32 i = 0; i < OxaMaxPlanes; ++i) {
        if (!src->m_planes[i]) continue;
        AdoptPlane(i, src->m_planes[i]);
        // The reference has moved, so the slot is emptied without Release. This bypasses
        // AdoptPlane, which is why the source's set is cleared by hand below.
        src->m_planes[i] = nullptr;
    }
    src->m_planesSet = OxaPlanesSet::None;
    return OxaResult::Ok;
}

void OxaFrameImpl::SetMeta(const OxaFrameFormat& format, const OxaFrameType& type, oxa_int32 width,
                           oxa_int32 height) {
    m_format = format;
    m_type = type;
    m_width = width;
    m_height = height;
}

void OxaFrameImpl::StorePlane(oxa_uint32 index, OxaImage* image) {
    // Storing the same image again must not add a second reference for the one slot.
    if (image == m_planes[index]) return;
    if (image) image->Acquire();
    AdoptPlane(index, image);
}

// The index must be below OxaMaxPlanes; callers check it or loop within the range.
void OxaFrameImpl::AdoptPlane(oxa_uint32 index, OxaImage* image) {
    OxaImage* previous = m_planes[index];
    m_planes[index] = image;
    const OxaPlanesSet bit = OxaPlaneBit(OxaPlaneId{index});
    m_planesSet = image ? (m_planesSet | bit) : (m_planesSet & ~bit);
    // Released last, when the slot and the set already describe the new state, because this may
    // destroy the image.
    if (previous) previous->Release();
}

}  // namespace oxa
