// The unit "CAF7LumaProcessingUnit": CAF7's luma plane of one field, an
// edge-directed spatial value clamped to a band around the temporal average.
#pragma once

#include "features/deinterlace/motion_adaptive_unit.h"

namespace oxa {

class CAF7LumaProcessingUnit : public MotionAdaptiveUnit {
public:
    static const wchar_t* UnitName() { return L"CAF7LumaProcessingUnit"; }
};

class CAF7LumaProcessingCL : public MotionAdaptiveLumaCL<CAF7LumaProcessingUnit> {
public:
    using MotionAdaptiveLumaCL::MotionAdaptiveLumaCL;

protected:
    OxaResult Launch(const MotionAdaptivePlanes& luma, const MotionAdaptivePlanes* chroma, oxa_int32 isOdd) override;
};

class CAF7LumaProcessingCPU : public OxaExecutionUnitImpl_T<CAF7LumaProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                      OxaImage* pMotionMap, OxaImage* pTmpMotionMap, oxa_int32 isOdd) override;
};

}  // namespace oxa
