// The units of the MA2 deinterlacer: "MA2LumaProcessingUnit" and
// "MA2ChromaProcessingUnit" (the chroma unit of CAF7 too).
#pragma once

#include "features/deinterlace/motion_adaptive_unit.h"

namespace oxa {

// The interface type that the filter looks up. The CL and CPU classes below both derive from it,
// so the caller does not know which one it gets.
class MA2LumaProcessingUnit : public MotionAdaptiveUnit {
public:
    static const wchar_t* UnitName() { return L"MA2LumaProcessingUnit"; }
};

class MA2ChromaProcessingUnit : public MotionAdaptiveUnit {
public:
    static const wchar_t* UnitName() { return L"MA2ChromaProcessingUnit"; }
};

// Execute and ExecuteFrame come from MotionAdaptiveLumaCL, and both end in Launch, the only step
// left to this class.
class MA2LumaProcessingCL : public MotionAdaptiveLumaCL<MA2LumaProcessingUnit> {
public:
    using MotionAdaptiveLumaCL::MotionAdaptiveLumaCL;

protected:
    // chroma is null when only luma is to be made. Otherwise the same launch must also produce the
    // chroma plane, because ExecuteFrame then makes no separate chroma call.
    OxaResult Launch(const MotionAdaptivePlanes& luma, const MotionAdaptivePlanes* chroma, oxa_int32 isOdd) override;
};

// Keeps the base ExecuteFrame, so chroma runs as a second call after luma.
class MA2LumaProcessingCPU : public OxaExecutionUnitImpl_T<MA2LumaProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                      OxaImage* pMotionMap, OxaImage* pTmpMotionMap, oxa_int32 isOdd) override;
};

// Execute is still needed beside a CPU luma unit, whose ExecuteFrame calls it directly.
class MA2ChromaProcessingCL : public OxaExecutionUnitImpl_T<MA2ChromaProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                      OxaImage* pMotionMap, OxaImage* pTmpMotionMap, oxa_int32 isOdd) override;
    // Makes a CL luma unit take the chroma planes into its own launch, so Execute of this class is
    // not called on that path.
    bool RidesOnLumaLaunch() const override { return true; }
};

// RidesOnLumaLaunch stays false here, so a CL luma unit falls back to two separate calls.
class MA2ChromaProcessingCPU : public OxaExecutionUnitImpl_T<MA2ChromaProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                      OxaImage* pMotionMap, OxaImage* pTmpMotionMap, oxa_int32 isOdd) override;
};

}  // namespace oxa
