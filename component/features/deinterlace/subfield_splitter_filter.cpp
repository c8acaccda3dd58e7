/*
 * Extracts one field of an interlaced NV12 frame into a frame of half the height. Negotiation
 * fixes the formats and makes sure the input carries a field order; Process combines that order
 * with the phase stored in the context to choose the top or bottom field. The phase property
 * therefore has to be in the context before Process runs. The chosen parity is written back to the
 * context, and both planes are then split with it.
 */
#include "features/deinterlace/subfield_splitter_filter.h"

#include "features/deinterlace/deinterlace_support.h"
#include "features/deinterlace/subfields_splitter_units.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"SubfieldSplitterFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/subfieldsplitterfilter";

// 0 (top) or 1 (bottom): the field that the phase names in a frame of that type.
oxa_int32 FieldOf(OxaFrameType type, oxa_int32 phase) {
    // Any nonzero phase means the second field in time.
    const oxa_int32 second = phase != 0 ? 1 : 0;
    switch (type) {
        case OxaFrameType::InterlacedTopFieldFirst: return second;
        // Bottom comes first here, so phase 0 gives 1 and phase 1 gives 0.
        case OxaFrameType::InterlacedBottomFieldFirst: return 1 - second;
        // Without a field order the phase is ignored and the top field is used.
        default: return 0;
    }
}

}  // namespace

OxaResult SubfieldSplitterFilter::DeclareProperties() {
    RegisterExecutionUnit(SubFieldsSplitter::UnitName(), L"CL", &OxaCreateExecutionUnit<SubFieldsSplitterCL>);
    RegisterExecutionUnit(SubFieldsSplitter::UnitName(), L"CPU", &OxaCreateExecutionUnit<SubFieldsSplitterCPU>);
    return OxaResult::Ok;
}

OxaResult SubfieldSplitterFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->planes = OxaNv12Planes();
    // A declared bottom-first order is kept. Every other type is replaced by top-first, so that
    // FieldOf can tell the two phases apart.
    if (pInMeta->type != OxaFrameType::InterlacedTopFieldFirst &&
        pInMeta->type != OxaFrameType::InterlacedBottomFieldFirst)
        pInMeta->type = OxaFrameType::InterlacedTopFieldFirst;
    return OxaResult::Ok;
}

OxaResult SubfieldSplitterFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidPointer;
    }
    pOutMeta->format = pInMeta->format;
    pOutMeta->type = OxaFrameType::Field;
    pOutMeta->width = pInMeta->width;
    // Integer division: 1080 rows give 540, and an odd height loses its last row.
    pOutMeta->height = pInMeta->height / 2;
    pOutMeta->planes = OxaNv12Planes();
    // Source and output differ in height, so no plane is offered for in-place work.
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult SubfieldSplitterFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pContext || !DeintHasNv12Planes(pSrcFrame) || !DeintHasNv12Planes(pDstFrame)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pContext && pSrcFrame && pDstFrame");
        return OxaResult::InvalidPointer;
    }
    // Receives the frame phase, whatever its name suggests; FieldOf turns it into a parity.
    oxa_int32 duplicated = 0;
    OXA_CHECKED(L"pContext->GetProperty(OXA_PROPERTY_ID(\"DeintFramePhase\"), &duplicated)",
                  pContext->GetProperty(kDeintFramePhaseKey, &duplicated));
    const oxa_int32 top0bot1 = FieldOf(pSrcFrame->GetType(), duplicated);
    // Stored before the unit is looked up, so the context already holds the new parity even if the
    // split then fails.
    OXA_CHECKED(L"pContext->SetProperty(OXA_PROPERTY_ID(\"DeintFieldParity\"), top0bot1)",
                  pContext->SetProperty(kDeintFieldParityKey, top0bot1));
    SubFieldsSplitter* pUnit = ExecutionUnit<SubFieldsSplitter>();
    if (!pUnit) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"ExecutionUnit< SubFieldsSplitter >()");
        return OxaResult::Fail;
    }
    // Luma and chroma go in one call with the same parity. The count passed to SplitPlanes has to
    // match the entries of this array.
    const SplitPlane planes[] = {
        {pSrcFrame->GetPlane(OxaPlaneId::PlaneY), pDstFrame->GetPlane(OxaPlaneId::PlaneY)},
        {pSrcFrame->GetPlane(OxaPlaneId::PlaneUV), pDstFrame->GetPlane(OxaPlaneId::PlaneUV)},
    };
    OXA_CHECKED(L"ExecutionUnit< SubFieldsSplitter >()->SplitPlanes(planes, 2, top0bot1)",
                  pUnit->SplitPlanes(planes, 2, top0bot1));
    return OxaResult::Ok;
}

}  // namespace oxa
