// The unit "SubFieldsSplitter": copies one field of a plane.
#pragma once

#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class SubFieldsSplitter : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SubFieldsSplitter"; }
    // Destination row i = source row 2i + top0bot1, for every destination row.
    virtual OxaResult SplitFeilds(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 top0bot1) = 0;
};

class SubFieldsSplitterCL : public OxaExecutionUnitImpl_T<SubFieldsSplitter> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult SplitFeilds(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 top0bot1) override;
};

class SubFieldsSplitterCPU : public OxaExecutionUnitImpl_T<SubFieldsSplitter> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult SplitFeilds(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 top0bot1) override;
};

}  // namespace oxa
