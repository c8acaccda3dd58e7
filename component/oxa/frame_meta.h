// Frame formats, types, plane ids and the description of a frame.
#pragma once

#include "oxa/types.h"

namespace oxa {

// The host framework's surface format codes; 0 in a frame without a format yet.
enum class OxaFrameFormat : oxa_uint32 { NV12 = 1, BGRA = 3 };

// Field: one field of half height.
enum class OxaFrameType : oxa_uint32 {
    Unknown = 0,
    Progressive = 1,
    InterlacedTopFieldFirst = 2,
    InterlacedBottomFieldFirst = 3,
    Field = 4,
};

// Ids 0, 3 and 4 have plane places in a frame but no format uses them.
enum class OxaPlaneId : oxa_uint32 { PlaneY = 1, PlaneUV = 2, PlaneBGRA = 5 };

// Number of plane places in a frame, indexed by OxaPlaneId.
constexpr oxa_uint32 OxaMaxPlanes = 6;

// Bit (1 << id) per plane.
enum class OxaPlanesSet : oxa_uint32 { None = 0 };

constexpr OxaPlanesSet OxaPlaneBit(const OxaPlaneId& id) {
    const oxa_uint32 index = static_cast<oxa_uint32>(id);
    return OxaPlanesSet{index < 32 ? 1u << index : 0u};
}
constexpr OxaPlanesSet operator|(OxaPlanesSet a, OxaPlanesSet b) {
    return OxaPlanesSet{static_cast<oxa_uint32>(a) | static_cast<oxa_uint32>(b)};
}
inline OxaPlanesSet operator&(OxaPlanesSet a, OxaPlanesSet b) {
    return OxaPlanesSet{static_cast<oxa_uint32>(a) & static_cast<oxa_uint32>(b)};
}
inline OxaPlanesSet operator~(OxaPlanesSet a) { return OxaPlanesSet{~static_cast<oxa_uint32>(a)}; }
inline OxaPlanesSet& operator|=(OxaPlanesSet& a, OxaPlanesSet b) { return a = a | b; }
inline OxaPlanesSet& operator&=(OxaPlanesSet& a, OxaPlanesSet b) { return a = a & b; }
inline bool OxaHasPlane(OxaPlanesSet set, const OxaPlaneId& id) {
    return (set & OxaPlaneBit(id)) != OxaPlanesSet::None;
}
// True when every plane of a is in b.
inline bool OxaPlanesWithin(OxaPlanesSet a, OxaPlanesSet b) { return (a & ~b) == OxaPlanesSet::None; }

// The two planes of an NV12 frame, Y and UV.
constexpr OxaPlanesSet OxaNv12Planes() { return OxaPlaneBit(OxaPlaneId::PlaneY) | OxaPlaneBit(OxaPlaneId::PlaneUV); }

// The planes of a format: NV12 Y and UV (6), BGRA its one plane (32), else
// none; the type does not matter.
inline OxaPlanesSet OxaEnumeratePlanes(const OxaFrameFormat& format, const OxaFrameType&) {
    switch (format) {
        case OxaFrameFormat::NV12: return OxaNv12Planes();
        case OxaFrameFormat::BGRA: return OxaPlaneBit(OxaPlaneId::PlaneBGRA);
    }
    return OxaPlanesSet::None;
}

// What connectors and filters negotiate.
struct OxaFrameMeta {
    OxaFrameFormat format;
    OxaFrameType type;
    oxa_int32 width;
    oxa_int32 height;
    OxaPlanesSet planes;
};

// Format, type, width and height equal; the planes are not compared.
inline bool OxaSameFrameMeta(const OxaFrameMeta& a, const OxaFrameMeta& b) {
    return a.format == b.format && a.type == b.type && a.width == b.width && a.height == b.height;
}

}  // namespace oxa
