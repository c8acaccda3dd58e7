/*
 * Fills the metas of filters that work on NV12 luma or pass the frame through. The two output
 * negotiations share one helper that sets format, type, size and planes, and differ in the planes
 * they name, the result on a null meta and whether they set inPlace.
 */
#include "features/shared/nv12_luma_meta.h"

#include "oxa/trace.h"

namespace oxa {

namespace {

// NV12, progressive, the input's size, nothing attachable, planes written; Fail when a meta is null.
bool Nv12OutputOf(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, OxaPlanesSet planes) {
    // Reports by its return value and leaves the tracing to the callers, which have their own
    // condition texts and results.
    if (!pInMeta || !pOutMeta) return false;
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = OxaFrameType::Progressive;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    pOutMeta->planes = planes;
    pOutMeta->attachable = OxaPlanesSet::None;
    return true;
}

}  // namespace

OxaResult NegotiateNv12LumaInput(OxaFrameMeta* pInMeta, const wchar_t* file, const wchar_t* facility,
                                 OxaResult nullResult) {
    if (!pInMeta) {
        OxaTraceCondition(file, __LINE__, facility, L"pInMeta != 0");
        return nullResult;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = OxaFrameType::Progressive;
    pInMeta->planes = OxaPlaneBit(OxaPlaneId::PlaneY);
    return OxaResult::Ok;
}

OxaResult NegotiateNv12LumaOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, const wchar_t* file,
                                  const wchar_t* facility, OxaResult nullResult) {
    // The helper does not touch inPlace, so the proposed set survives this path.
    if (Nv12OutputOf(pInMeta, pOutMeta, OxaPlaneBit(OxaPlaneId::PlaneY))) return OxaResult::Ok;
    OxaTraceCondition(file, __LINE__, facility, L"pInMeta != 0 && pOutMeta != 0");
    return nullResult;
}

OxaResult NegotiateNv12PassThroughOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta,
                                         const wchar_t* file, const wchar_t* facility, const wchar_t* nullCondition) {
    if (!Nv12OutputOf(pInMeta, pOutMeta, OxaPlanesSet::None)) {
        OxaTraceCondition(file, __LINE__, facility, nullCondition);
        return OxaResult::InvalidArgument;
    }
    // Set after the helper has succeeded, because pOutMeta may be null before that point.
    pOutMeta->inPlace = OxaPlanesSet::None;
    return OxaResult::Ok;
}

}  // namespace oxa
