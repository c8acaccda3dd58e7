/*
 * Fills the input and output metas of a filter that works on both NV12 planes in place, the output
 * taking its size from the input meta.
 */
#include "features/shared/nv12_in_place_meta.h"

#include "oxa/trace.h"

namespace oxa {

// Width and height are not written here, so the output side reads them as the caller left them.
OxaResult NegotiateNv12InPlaceInput(OxaFrameMeta* pInMeta, const wchar_t* file, const wchar_t* facility) {
    if (!pInMeta) {
        OxaTraceCondition(file, __LINE__, facility, L"pInMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = OxaFrameType::Progressive;
    pInMeta->planes = OxaNv12Planes();
    return OxaResult::Ok;
}

// Both pointers are tested before the first write, so a failure leaves pOutMeta unchanged.
OxaResult NegotiateNv12InPlaceOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, const wchar_t* file,
                                     const wchar_t* facility) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(file, __LINE__, facility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = OxaFrameType::Progressive;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    pOutMeta->planes = OxaNv12Planes();
    pOutMeta->inPlace = OxaNv12Planes();
    return OxaResult::Ok;
}

}  // namespace oxa
