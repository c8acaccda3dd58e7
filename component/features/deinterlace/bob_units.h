// The unit "BobUnit": line doubling of one field plane.
#pragma once

#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class BobUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"BobUnit"; }
    // pOutImage: the field's width, twice its rows; isOdd 1 puts the field on the odd rows.
    virtual OxaResult BOB(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 isOdd) = 0;
};

class BobCL : public OxaExecutionUnitImpl_T<BobUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult BOB(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 isOdd) override;
};

class BobCPU : public OxaExecutionUnitImpl_T<BobUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult BOB(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 isOdd) override;
};

}  // namespace oxa
