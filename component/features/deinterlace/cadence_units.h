// The cadence units: "CadenceDetect" measures a field against its neighbours,
// "CadenceReconstruct" weaves two fields into a frame.
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class CadenceDetect : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"CadenceDetect"; }
    // Adds the statistics of the three field Y planes to pDetectionResult
    // (four u32: max |d| / 4, differing pixels, combing pixels, unused),
    // which the caller has zeroed. isOddField: the next field is a bottom field.
    virtual OxaResult CadenceFeatureExtracting(OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                                               oxa_int32 isOddField, OxaBuffer* pDetectionResult) = 0;
};

class CadenceDetectCL : public OxaExecutionUnitImpl_T<CadenceDetect> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult CadenceFeatureExtracting(OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                                       oxa_int32 isOddField, OxaBuffer* pDetectionResult) override;
};

class CadenceDetectCPU : public OxaExecutionUnitImpl_T<CadenceDetect> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult CadenceFeatureExtracting(OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                                       oxa_int32 isOddField, OxaBuffer* pDetectionResult) override;
};

class CadenceReconstruct : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"CadenceReconstruct"; }
    // pOut's even rows from pTop, its odd rows from pBottom, row by row of
    // the fields; offset is not used.
    virtual OxaResult ReconstructWeave(OxaImage* pTop, OxaImage* pBottom, OxaImage* pOut, oxa_int32 offset) = 0;
};

class CadenceReconstructCL : public OxaExecutionUnitImpl_T<CadenceReconstruct> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult ReconstructWeave(OxaImage* pTop, OxaImage* pBottom, OxaImage* pOut, oxa_int32 offset) override;
};

class CadenceReconstructCPU : public OxaExecutionUnitImpl_T<CadenceReconstruct> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult ReconstructWeave(OxaImage* pTop, OxaImage* pBottom, OxaImage* pOut, oxa_int32 offset) override;
};

// Traces (under facility) and returns InvalidPointer for a missing plane or
// buffer, InvalidArgument for a buffer shorter than the four statistics.
OxaResult CadenceCheckDetectArguments(OxaImage* pPrev, OxaImage* pCurr, OxaImage* pNext, OxaBuffer* pResult,
                                      const wchar_t* file, const wchar_t* facility);

// The field sizes the units measure or weave: the smallest of the planes', so
// no plane is read or written past its edge.
struct CadenceFieldSize {
    oxa_int32 width;   // pixels of a measured plane; bytes of a woven row
    oxa_int32 height;  // field rows
};
CadenceFieldSize CadenceMeasuredSize(OxaImage* pPrev, OxaImage* pCurr, OxaImage* pNext);
// The woven frame: row bytes and output rows that both fields and pOut hold.
CadenceFieldSize CadenceWovenSize(OxaImage* pTop, OxaImage* pBottom, OxaImage* pOut);

}  // namespace oxa
