// The frame metas of the filters that take NV12 and give progressive NV12: one
// negotiation each way, shaped by what the filter reads and writes, and the
// shapes that several filters share.
#pragma once

#include <optional>

#include "oxa/frame_output_meta.h"

namespace oxa {

// NV12 frames of type with planes in. A null meta is traced as "pInMeta != 0"
// in the failed-condition form and gives nullResult.
struct Nv12Input {
    OxaFrameType type;
    OxaPlanesSet planes;
    OxaResult nullResult;
};

// Progressive NV12 out, of the input's width and heightScale times its height,
// with planes written; the in-place and attachable sets as given, or as the
// connector proposes them when empty. A null meta is traced as nullCondition
// and gives nullResult.
struct Nv12Output {
    oxa_int32 heightScale;
    OxaPlanesSet planes;
    std::optional<OxaPlanesSet> inPlace;
    std::optional<OxaPlanesSet> attachable;
    OxaResult nullResult;
    const wchar_t* nullCondition;
};

OxaResult NegotiateNv12Input(OxaFrameMeta* pInMeta, const Nv12Input& shape, const wchar_t* file,
                             const wchar_t* facility);
OxaResult NegotiateNv12Output(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, const Nv12Output& shape,
                              const wchar_t* file, const wchar_t* facility);

// The usual trace of a null meta on the way out.
inline constexpr const wchar_t* kNv12NullMetas = L"pInMeta != 0 && pOutMeta != 0";

// Both planes read and written in place; the attachable set as proposed.
inline constexpr Nv12Input kNv12InPlaceInput{OxaFrameType::Progressive, OxaNv12Planes(), OxaResult::InvalidPointer};
inline constexpr Nv12Output kNv12InPlaceOutput{
    1, OxaNv12Planes(), OxaNv12Planes(), std::nullopt, OxaResult::InvalidPointer, kNv12NullMetas};
// The luma read and written, nothing attachable; the in-place set as proposed.
inline constexpr Nv12Input kNv12LumaInput{OxaFrameType::Progressive, OxaPlaneBit(OxaPlaneId::PlaneY),
                                          OxaResult::InvalidArgument};
inline constexpr Nv12Output kNv12LumaOutput{
    1, OxaPlaneBit(OxaPlaneId::PlaneY), std::nullopt, OxaPlanesSet::None, OxaResult::InvalidArgument, kNv12NullMetas};
// No plane written, in place or attached: the frame passes through.
inline constexpr Nv12Output kNv12PassThroughOutput{
    1, OxaPlanesSet::None, OxaPlanesSet::None, OxaPlanesSet::None, OxaResult::InvalidArgument, kNv12NullMetas};

}  // namespace oxa
