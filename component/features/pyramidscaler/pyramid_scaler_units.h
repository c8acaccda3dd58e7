// The unit "PyramidScalerKernel": one pyramid level from the next finer one.
#pragma once

#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class PyramidScalerKernel : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"PyramidScalerKernel"; }
    // pOutImage: the level below a luma image pInImage of W x H pixels,
    // ceil(W / 2) rounded up to a multiple of 4 by ceil(H / 2).
    virtual OxaResult PyramidScaleY(OxaImage* pInImage, OxaImage* pOutImage) = 0;
    // The same for an interleaved UV image of P pairs per row: ceil(P / 2)
    // rounded up to even pairs by ceil(H / 2).
    virtual OxaResult PyramidScaleUV(OxaImage* pInImage, OxaImage* pOutImage) = 0;
};

class PyramidScaleKernelGPU : public OxaExecutionUnitImpl_T<PyramidScalerKernel> {
public:
    PyramidScaleKernelGPU(OxaDevice* device, OxaExecutionUnitContext context);
    OxaResult PyramidScaleY(OxaImage* pInImage, OxaImage* pOutImage) override;
    OxaResult PyramidScaleUV(OxaImage* pInImage, OxaImage* pOutImage) override;

private:
    struct Launch;
    OxaResult Scale(const Launch& launch, OxaImage* pInImage, OxaImage* pOutImage);

    oxa_uint64 m_KernelIdPyramidScaleY;
    oxa_uint64 m_KernelIdPyramidScaleUV;
};

// The size of the level below a width x height image of pixelSize-byte
// pixels: four bytes of output per two words of input, half the rows.
oxa_int32 PyramidLevelWidth(oxa_int32 width, oxa_int32 pixelSize);
oxa_int32 PyramidLevelHeight(oxa_int32 height);

}  // namespace oxa
