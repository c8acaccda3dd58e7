// The block search of one pyramid level: "MEVectorsSearchAdvKernel", a CL
// implementation (the kernel, always radius 8, spline refinement only) and
// the CPU reference (radius = step, spline or parametric refinement).
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class MEVectorsSearchAdvKernel : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MEVectorsSearchAdvKernel"; }
    // vectors holds each 16 x 16 block's prediction (pixels of this level) and
    // receives its vector doubled; addInfo receives (best SAD, confidence).
    // historyVectors is the previous frame's field of this level and direction
    // (0 forward, 1 backward); globalCoeffs two floats, sceneChange the scene
    // record (value, history bits). halfPelType 0 parametric, 1 spline.
    virtual OxaResult Search(OxaImage* first, OxaImage* second, OxaImage* vectors, OxaBuffer* globalCoeffs,
                             OxaImage* historyVectors, OxaImage* addInfo, oxa_uint32 step, oxa_uint32 direction,
                             OxaBuffer* sceneChange, bool halfPelOutput, const oxa_uint32& halfPelType) = 0;
};

class MEVectorsSearchAdvKernelGPU : public OxaExecutionUnitImpl_T<MEVectorsSearchAdvKernel> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Search(OxaImage* first, OxaImage* second, OxaImage* vectors, OxaBuffer* globalCoeffs,
                     OxaImage* historyVectors, OxaImage* addInfo, oxa_uint32 step, oxa_uint32 direction,
                     OxaBuffer* sceneChange, bool halfPelOutput, const oxa_uint32& halfPelType) override;
};

class MEVectorsSearchAdvKernelCPU : public OxaExecutionUnitImpl_T<MEVectorsSearchAdvKernel> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Search(OxaImage* first, OxaImage* second, OxaImage* vectors, OxaBuffer* globalCoeffs,
                     OxaImage* historyVectors, OxaImage* addInfo, oxa_uint32 step, oxa_uint32 direction,
                     OxaBuffer* sceneChange, bool halfPelOutput, const oxa_uint32& halfPelType) override;
};

}  // namespace oxa
