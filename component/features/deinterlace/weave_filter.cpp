/*
 * Builds a full frame by interleaving two successive fields from the history, without any
 * filtering. DeclareProperties registers a CL and a CPU implementation under one unit name, and
 * ExecuteMethod asks for the unit by type, so it does not depend on which one runs. Luma is woven
 * first, then chroma, with the same parity. Last, chroma rows that the fields could not fill are
 * completed.
 */
#include "features/deinterlace/weave_filter.h"

#include "features/deinterlace/deinterlace_support.h"
#include "features/deinterlace/weave_units.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"WeaveFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/weavefilter";
}  // namespace

OxaResult WeaveFilter::DeclareProperties() {
    RegisterExecutionUnit(WeaveUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<WeaveCL>);
    RegisterExecutionUnit(WeaveUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<WeaveCPU>);
    return OxaResult::Ok;
}

OxaResult WeaveFilter::ExecuteMethod(OxaPropertyStorage*, OxaCircularBuffer* pHistory, OxaFrame* pDstFrame,
                                     oxa_int32 lastPhase) {
    // Age 2 is the older field and goes in as the previous one; age 1 is the current one. Without
    // either there is nothing to weave, and the output is left untouched.
    OxaFrame* pPrev = DeintHistoryField(pHistory, 2, kFile, __LINE__, kFacility, L"pPrev != NULL");
    if (!pPrev) return OxaResult::Fail;
    OxaFrame* pCurr = DeintHistoryField(pHistory, 1, kFile, __LINE__, kFacility, L"pCurr != NULL");
    if (!pCurr) return OxaResult::Fail;
    if (!DeintHasNv12Planes(pDstFrame)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pDstFrame != NULL");
        return OxaResult::InvalidPointer;
    }
    WeaveUnit* pUnit = ExecutionUnit<WeaveUnit>();
    if (!pUnit) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"ExecutionUnit<WeaveUnit>()");
        return OxaResult::Fail;
    }
    // The phase serves directly as parity: 1 puts the current field on the even output rows, 0 on
    // the odd ones.
    const oxa_int32 isOdd = lastPhase;
    OxaImage* prevY = pPrev->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* currY = pCurr->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* prevUV = pPrev->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* currUV = pCurr->GetPlane(OxaPlaneId::PlaneUV);
    OXA_CHECKED(L"ExecutionUnit<WeaveUnit>()->Weave( prevY, currY, pDstFrame->GetPlane( OxaPlaneId::PlaneY ), isOdd)",
                  pUnit->Weave( prevY, currY, pDstFrame->GetPlane( OxaPlaneId::PlaneY ), isOdd));
    OXA_CHECKED(L"ExecutionUnit<WeaveUnit>()->Weave( prevUV, currUV, pDstFrame->GetPlane( OxaPlaneId::PlaneUV ), isOdd)",
                  pUnit->Weave( prevUV, currUV, pDstFrame->GetPlane( OxaPlaneId::PlaneUV ), isOdd));
    // Has to follow the chroma weave, which fills two rows per field row. A 135-row field fills
    // rows 0 to 269, so a 271-row output plane would keep stale data in row 270.
    OXA_RETURN_IF_FAILED(DeintRepeatLastRow(pDstFrame->GetPlane(OxaPlaneId::PlaneUV), 2 * currUV->GetHeight()));
    return OxaResult::Ok;
}

}  // namespace oxa
