/*
 * Fills NV12 input and output metas from a shape record, so that filters with different planes,
 * sizes and null results share the same two functions.
 */
#include "features/shared/nv12_meta.h"

#include "oxa/trace.h"

namespace oxa {

OxaResult NegotiateNv12Input(OxaFrameMeta* pInMeta, const Nv12Input& shape, const wchar_t* file,
                             const wchar_t* facility) {
    if (!pInMeta) {
        OxaTraceCondition(file, __LINE__, facility, L"pInMeta != 0");
        return shape.nullResult;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = shape.type;
    pInMeta->planes = shape.planes;
    return OxaResult::Ok;
}

OxaResult NegotiateNv12Output(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, const Nv12Output& shape,
                              const wchar_t* file, const wchar_t* facility) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(file, __LINE__, facility, shape.nullCondition);
        return shape.nullResult;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = OxaFrameType::Progressive;
    pOutMeta->width = pInMeta->width;
    // A heightScale of 2 turns 540 input rows into 1080 output rows; the width is not scaled.
    pOutMeta->height = pInMeta->height * shape.heightScale;
    pOutMeta->planes = shape.planes;
    // An empty optional means "leave the proposal", which differs from OxaPlanesSet::None, a value
    // that is written and clears the set.
    if (shape.inPlace) pOutMeta->inPlace = *shape.inPlace;
    if (shape.attachable) pOutMeta->attachable = *shape.attachable;
    return OxaResult::Ok;
}

}  // namespace oxa
