// The scene-change units on the host: the kernels' arithmetic in their order
// of operations, to check the kernels against.
#pragma once

#include "features/scenechange/scd_units.h"

namespace oxa {

class SCDHistogramCPU : public OxaExecutionUnitImpl_T<SCDHistogram> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult BuildHistograms(OxaImage* pInImage, OxaBuffer* pOutHists, oxa_int32 numHistogramsDim) override;
};

class SCDDivergenceCPU : public OxaExecutionUnitImpl_T<SCDDivergence> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult CompareHistograms(OxaBuffer* pCurrentHistograms, OxaBuffer* pPreviousHistograms,
                                OxaBuffer* pSceneChangeValues, OxaBuffer* pSceneChangeValuesPrev,
                                OxaBuffer* pFinalValueAndCounter) override;
};

}  // namespace oxa
