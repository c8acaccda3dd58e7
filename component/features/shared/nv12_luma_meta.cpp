#include "features/shared/nv12_luma_meta.h"

#include "oxa/trace.h"

namespace oxa {

OxaResult NegotiateNv12LumaInput(OxaFrameMeta* pInMeta, const wchar_t* file, const wchar_t* facility) {
    if (!pInMeta) {
        OxaTraceCondition(file, __LINE__, facility, L"pInMeta != 0");
        return OxaResult::InvalidArgument;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = OxaFrameType::Progressive;
    pInMeta->planes = OxaPlaneBit(OxaPlaneId::PlaneY);
    return OxaResult::Ok;
}

OxaResult NegotiateNv12PassThroughOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta,
                                         const wchar_t* file, const wchar_t* facility, const wchar_t* nullCondition) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(file, __LINE__, facility, nullCondition);
        return OxaResult::InvalidArgument;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = OxaFrameType::Progressive;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    pOutMeta->planes = OxaPlanesSet::None;
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

}  // namespace oxa
