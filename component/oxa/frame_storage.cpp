/*
 * Freezes a frame's format, type, size and planes set at one moment and keeps its planes alive by
 * reference, without copying pixels. Create checks its pointers, then the constructor reads
 * everything from the source once. After that the getters answer from the stored copy, and
 * AttachPlane changes the snapshot, not the source.
 */
#include "oxa/frame_storage.h"

#include <new>

#include "oxa/interface_helpers.h"

namespace oxa {

class OxaFrameStorageImpl : public OxaInterfaceImpl<OxaFrameStorage> {
public:
    explicit OxaFrameStorageImpl(OxaFrame* source)
        : m_planesSet(source->GetPlanesSet()),
          m_format(source->GetFormat()),
          m_type(source->GetType()),
          m_width(source->GetWidth()),
          m_height(source->GetHeight()) {
        // Asks the source only for planes in its set, so the other places stay null. An NV12 set
        // is 6 (bits 1 and 2), which fills places 1 and 2.
        for (oxa_uint32 i = 0; i < OxaMaxPlanes; ++i) {
            const OxaPlaneId id{i};
            if (OxaHasPlane(m_planesSet, id)) m_planes[i] = source->GetPlane(id);
        }
    }

    OxaFrameFormat GetFormat() override { return m_format; }
    OxaFrameType GetType() override { return m_type; }
    oxa_int32 GetWidth() override { return m_width; }
    oxa_int32 GetHeight() override { return m_height; }
    OxaPlanesSet GetPlanesSet() override { return m_planesSet; }

    OxaImage* GetPlane(const OxaPlaneId& id) override {
        const oxa_uint32 index = static_cast<oxa_uint32>(id);
        return index < OxaMaxPlanes ? m_planes[index].Get() : nullptr;
    }

    // Counts places that hold an image, not bits of the set: a plane the source gave as null is in
    // the set but not in the count.
    oxa_uint32 GetPlanesCount() override {
        oxa_uint32 count = 0;
        for (const auto& plane : m_planes)
            if (!plane.IsNull()) ++count;
        return count;
    }

    // Only planes of the snapshot's set may be replaced, and never by null.
    OxaResult AttachPlane(const OxaPlaneId& id, OxaImage* image) override {
        const oxa_uint32 index = static_cast<oxa_uint32>(id);
        if (!image || index >= OxaMaxPlanes || !OxaHasPlane(m_planesSet, id)) return OxaResult::InvalidArgument;
        m_planes[index] = image;
        return OxaResult::Ok;
    }

private:
    OxaInterfacePtr<OxaImage> m_planes[OxaMaxPlanes];
    OxaPlanesSet m_planesSet;
    OxaFrameFormat m_format;
    OxaFrameType m_type;
    oxa_int32 m_width;
    oxa_int32 m_height;
};

OxaResult OxaFrameStorage::Create(OxaFrame* source, OxaFrameStorage** out) {
    if (!out) return OxaResult::InvalidPointer;
    *out = nullptr;
    if (!source) return OxaResult::InvalidPointer;
    OxaFrameStorage* storage = new (std::nothrow) OxaFrameStorageImpl(source);
    return OxaHandOut(storage, out, OxaResult::CreateFailed);
}

}  // namespace oxa
