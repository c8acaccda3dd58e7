/*
 * Sets up the MA2 variant of the motion-adaptive filter. It supplies only the trace texts, the
 * luma unit and the registrations, while the base class carries the motion maps and runs the
 * units.
 */
#include "features/deinterlace/ma2_filter.h"

#include "features/deinterlace/ma2_units.h"

namespace oxa {

namespace {
// Holds trace text only, and none of it is executed. The base copies the struct, so its pointers
// rely on these literals living for the whole program.
const MotionAdaptiveFilterTrace kTrace{
    L"MA2Filter", L"impl/components/VideoProcessor/features/deinterlace/ma2filter",
    L"ExecutionUnit<MA2LumaProcessingUnit>()",
    L"ExecutionUnit<MA2LumaProcessingUnit>()->Execute( pDstFrame->GetPlane( OxaPlaneId::PlaneY ), prevY, currY, "
    L"nextY, m_lumaMotionMap[0].Get(), m_lumaMotionMap[1].Get(), isOdd)"};
}  // namespace

MA2Filter::MA2Filter(const OxaFilterParams* params) : MotionAdaptiveFilter(params, kTrace) {}

OxaResult MA2Filter::DeclareProperties() {
    // CL and CPU share one unit name, so the lookup in LumaUnit asks for the interface type and
    // not for a backend.
    RegisterExecutionUnit(MA2LumaProcessingUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<MA2LumaProcessingCL>);
    RegisterExecutionUnit(MA2LumaProcessingUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<MA2LumaProcessingCPU>);
    RegisterChromaUnit();
    return OxaResult::Ok;
}

MotionAdaptiveUnit* MA2Filter::LumaUnit() { return ExecutionUnit<MA2LumaProcessingUnit>(); }

}  // namespace oxa
