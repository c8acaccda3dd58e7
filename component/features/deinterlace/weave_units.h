// The unit "WeaveUnit": interleaves two field planes.
#pragma once

#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class WeaveUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"WeaveUnit"; }
    // isOdd 1: curr on the even output rows, prev on the odd ones; isOdd 0 the reverse.
    virtual OxaResult Weave(OxaImage* pInPrevImage, OxaImage* pInCurrImage, OxaImage* pOutImage,
                            oxa_int32 isOdd) = 0;
};

class WeaveCL : public OxaExecutionUnitImpl_T<WeaveUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Weave(OxaImage* pInPrevImage, OxaImage* pInCurrImage, OxaImage* pOutImage, oxa_int32 isOdd) override;
};

class WeaveCPU : public OxaExecutionUnitImpl_T<WeaveUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Weave(OxaImage* pInPrevImage, OxaImage* pInCurrImage, OxaImage* pOutImage, oxa_int32 isOdd) override;
};

}  // namespace oxa
