/*
 * Rebuilds a frame by weaving two neighbouring fields from the frame history, as the published
 * cadence decision directs. Process reads the history, the decision and the frame phase from the
 * context, turns state and parity into two field ages, then has the execution unit weave luma and
 * chroma into the destination. These properties must therefore be in the context before it runs. A
 * state other than 1 or 2 ends in Ok with the destination unwritten, so whoever uses the output
 * has to look at the decision too.
 */
#include "features/deinterlace/cadence_reconstruct_filter.h"

#include <cstring>

#include "features/deinterlace/cadence_units.h"
#include "features/deinterlace/deinterlace_support.h"
#include "features/shared/frame_statistic_info.h"
#include "oxa/host_buffer.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"CadenceReconstructFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/cadencereconstructfilter";

// Positions in the history, counted back from the newest field at 0, for the even rows (top) and
// the odd rows (bottom).
struct FieldAges {
    oxa_uint32 top;
    oxa_uint32 bottom;
};

// The fields woven for a cadence state (1 with the next field, 2 with the
// previous) when the newest field has that parity: the field of age 2 shares
// it, so a top newest field puts it on the even rows.
FieldAges AgesFor(oxa_uint32 state, oxa_int32 parity) {
    // The partner lies on one side of age 2: age 1 is the later field, age 3 the earlier one.
    // State 2 with parity 0 gives top 2 and bottom 3; state 1 with parity 1 gives top 1 and bottom
    // 2.
    const oxa_uint32 partner = state == 1 ? 1 : 3;
    return parity == 0 ? FieldAges{2, partner} : FieldAges{partner, 2};
}

// The field of age in the history, null when the history is too short or it is no NV12 frame.
OxaFrame* FieldOfAge(OxaCircularBuffer* pHistory, oxa_uint32 age) {
    // The age is compared with the fill level before Get. State 2 needs age 3, so at least four
    // fields must be held; three are enough for state 1.
    OxaFrame* field = age < pHistory->GetCurrentSize() ? QueryFrameInterface(pHistory->Get(age)) : nullptr;
    return DeintHasNv12Planes(field) ? field : nullptr;
}

}  // namespace

OxaResult CadenceReconstructFilter::DeclareProperties() {
    // Both implementations share one unit name, so Process can ask for the interface without
    // knowing which of them it gets.
    RegisterExecutionUnit(CadenceReconstruct::UnitName(), L"CL", &OxaCreateExecutionUnit<CadenceReconstructCL>);
    RegisterExecutionUnit(CadenceReconstruct::UnitName(), L"CPU", &OxaCreateExecutionUnit<CadenceReconstructCPU>);
    return OxaResult::Ok;
}

OxaResult CadenceReconstructFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kDeintFieldInput, kFile, kFacility);
}

OxaResult CadenceReconstructFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    return NegotiateNv12Output(pInMeta, pOutMeta, kDeintFrameOutput, kFile, kFacility);
}

OxaResult CadenceReconstructFilter::Process(OxaPropertyStorage* pContext, OxaFrame*, OxaFrame* pDestination) {
    OxaCircularBuffer* pHistory = GetFrameHistory(pContext);
    if (!pHistory) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pHistory != NULL");
        return OxaResult::Fail;
    }
    OxaHostBuffer* pCadenceResult = GetHostBufferProperty(pContext, kCadenceResultKey);
    // The size is tested first because the copy below reads a whole FrameStatisticInfo from the
    // buffer.
    if (!pCadenceResult || pCadenceResult->GetSize() < sizeof(FrameStatisticInfo)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pCadenceResult != NULL");
        return OxaResult::Fail;
    }
    FrameStatisticInfo cadence;
    std::memcpy(&cadence, pCadenceResult->GetData(), sizeof(cadence));
    oxa_int32 phase = 0;
    OXA_CHECKED(L"pContext->GetProperty(OXA_PROPERTY_ID(\"DeintFramePhase\"), &phase)",
                pContext->GetProperty(kDeintFramePhaseKey, &phase));
    // Leaves before the history is searched, so a history that is still short is no error while no
    // cadence is followed.
    if (cadence.state != 1 && cadence.state != 2) return OxaResult::Ok;
    const FieldAges ages = AgesFor(cadence.state, DeintNewestParity(pContext, phase));
    OxaFrame* pTop = FieldOfAge(pHistory, ages.top);
    OxaFrame* pBottom = FieldOfAge(pHistory, ages.bottom);
    if (!pTop || !pBottom) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pTop != NULL && pBottom != NULL");
        return OxaResult::InvalidPointer;
    }
    if (!DeintHasNv12Planes(pDestination)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pDestination != NULL");
        return OxaResult::InvalidPointer;
    }
    CadenceReconstruct* pUnit = ExecutionUnit<CadenceReconstruct>();
    if (!pUnit) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"ExecutionUnit<CadenceReconstruct>()");
        return OxaResult::Fail;
    }
    OXA_CHECKED(L"ExecutionUnit<CadenceReconstruct>()->ReconstructWeave( pTop->GetPlane(OxaPlaneId::PlaneY), "
                L"pBottom->GetPlane(OxaPlaneId::PlaneY), pDestination->GetPlane(OxaPlaneId::PlaneY), 0 )",
                pUnit->ReconstructWeave(pTop->GetPlane(OxaPlaneId::PlaneY), pBottom->GetPlane(OxaPlaneId::PlaneY),
                                        pDestination->GetPlane(OxaPlaneId::PlaneY), 0));
    // The same weave serves chroma, as the units count in bytes and not in pixels.
    OXA_CHECKED(L"ExecutionUnit<CadenceReconstruct>()->ReconstructWeave( pTop->GetPlane(OxaPlaneId::PlaneUV), "
                L"pBottom->GetPlane(OxaPlaneId::PlaneUV), pDestination->GetPlane(OxaPlaneId::PlaneUV), 0 )",
                pUnit->ReconstructWeave(pTop->GetPlane(OxaPlaneId::PlaneUV), pBottom->GetPlane(OxaPlaneId::PlaneUV),
                                        pDestination->GetPlane(OxaPlaneId::PlaneUV), 0));
    // The weave stops at twice the field height. With 270 chroma rows per field and 541 in the
    // destination it fills rows 0 to 539, and the row count passed here, 540, tells where the
    // woven part ends.
    OXA_RETURN_IF_FAILED(DeintRepeatLastRow(pDestination->GetPlane(OxaPlaneId::PlaneUV),
                                            2 * pTop->GetPlane(OxaPlaneId::PlaneUV)->GetHeight()));
    return OxaResult::Ok;
}

}  // namespace oxa
