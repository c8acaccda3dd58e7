// The unit "SubFieldsSplitter": copies one field of each of a frame's planes.
#pragma once

#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

// A plane to split: the interlaced plane and the field's plane.
struct SplitPlane {
    OxaImage* in;
    OxaImage* out;
};

class SubFieldsSplitter : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SubFieldsSplitter"; }
    static constexpr oxa_int32 kMaxPlanes = 2;
    // For each of count (1 or 2) planes: destination row i = source row 2i + top0bot1, for every
    // destination row.
    virtual OxaResult SplitPlanes(const SplitPlane* planes, oxa_int32 count, oxa_int32 top0bot1) = 0;
    // The same for one plane.
    OxaResult SplitFeilds(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 top0bot1) {
        const SplitPlane plane{pInImage, pOutImage};
        return SplitPlanes(&plane, 1, top0bot1);
    }
};

class SubFieldsSplitterCL : public OxaExecutionUnitImpl_T<SubFieldsSplitter> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult SplitPlanes(const SplitPlane* planes, oxa_int32 count, oxa_int32 top0bot1) override;
};

class SubFieldsSplitterCPU : public OxaExecutionUnitImpl_T<SubFieldsSplitter> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult SplitPlanes(const SplitPlane* planes, oxa_int32 count, oxa_int32 top0bot1) override;

private:
    OxaResult SplitOne(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 top0bot1);
};

}  // namespace oxa
