// The two units of the scene-change detector: the region histograms and their
// comparison with the previous frame's, on the device ("GPU").
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class SCDHistogram : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SCDHistogram"; }
    // Adds to pOutHists (9 x 256 u32; region r, bin v at 256 r + v) the luma
    // histograms of the numHistogramsDim x numHistogramsDim regions of
    // (width / 4 / dim) texels by (height / dim) rows from the top left;
    // columns and rows past them are not counted.
    virtual OxaResult BuildHistograms(OxaImage* pInImage, OxaBuffer* pOutHists, oxa_int32 numHistogramsDim) = 0;
};

class SCDDivergence : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SCDDivergence"; }
    // Compares the current histograms with the previous ones (9 x 256 f32),
    // adds each shift's sum to pSceneChangeValues (3 u32, zero on entry),
    // writes the value and history into pFinalValueAndCounter (12 bytes), makes
    // the current histograms, normalised, the previous ones, clears the current
    // ones and zeroes pSceneChangeValuesPrev.
    virtual OxaResult CompareHistograms(OxaBuffer* pCurrentHistograms, OxaBuffer* pPreviousHistograms,
                                        OxaBuffer* pSceneChangeValues, OxaBuffer* pSceneChangeValuesPrev,
                                        OxaBuffer* pFinalValueAndCounter) = 0;
};

class SCDHistogramGPU : public OxaExecutionUnitImpl_T<SCDHistogram> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult BuildHistograms(OxaImage* pInImage, OxaBuffer* pOutHists, oxa_int32 numHistogramsDim) override;
};

class SCDDivergenceGPU : public OxaExecutionUnitImpl_T<SCDDivergence> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult CompareHistograms(OxaBuffer* pCurrentHistograms, OxaBuffer* pPreviousHistograms,
                                OxaBuffer* pSceneChangeValues, OxaBuffer* pSceneChangeValuesPrev,
                                OxaBuffer* pFinalValueAndCounter) override;
};

}  // namespace oxa
