/*
 * Plugs the CAF7 luma step into the shared motion-adaptive filter. The class supplies trace texts,
 * registers a CL and a CPU luma unit together with the chroma unit, and hands the luma unit over
 * through LumaUnit; the rest comes from the base class.
 */
#include "features/deinterlace/caf7_filter.h"

#include "features/deinterlace/caf7_luma_units.h"

namespace oxa {

namespace {
const MotionAdaptiveFilterTrace kTrace{
    L"CAF7Filter", L"impl/components/VideoProcessor/features/deinterlace/caf7filter",
    L"ExecutionUnit<CAF7LumaProcessingUnit>()",
    L"ExecutionUnit<CAF7LumaProcessingUnit>()->Execute( pDstFrame->GetPlane( OxaPlaneId::PlaneY ), prevY, currY, "
    L"nextY, m_lumaMotionMap[0].Get(), m_lumaMotionMap[1].Get(), isOdd)"};
}  // namespace

CAF7Filter::CAF7Filter(const OxaFilterParams* params) : MotionAdaptiveFilter(params, kTrace) {}

OxaResult CAF7Filter::DeclareProperties() {
    RegisterExecutionUnit(CAF7LumaProcessingUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<CAF7LumaProcessingCL>);
    RegisterExecutionUnit(CAF7LumaProcessingUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<CAF7LumaProcessingCPU>);
    RegisterChromaUnit();
    return OxaResult::Ok;
}

// Looked up by the interface that DeclareProperties registered, so registration has to come first.
MotionAdaptiveUnit* CAF7Filter::LumaUnit() { return ExecutionUnit<CAF7LumaProcessingUnit>(); }

}  // namespace oxa
