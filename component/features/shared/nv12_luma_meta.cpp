#include "features/shared/nv12_luma_meta.h"

#include "oxa/trace.h"

namespace oxa {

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
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(file, __LINE__, facility, L"pInMeta != 0 && pOutMeta != 0");
        return nullResult;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = OxaFrameType::Progressive;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    pOutMeta->planes = OxaPlaneBit(OxaPlaneId::PlaneY);
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

}  // namespace oxa
