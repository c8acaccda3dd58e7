// The CL implementations of the Blt filter's units.
#pragma once

#include "features/blt/units/blt_units.h"

class BltBilinearScaleYCL : public oxa::OxaExecutionUnitImpl_T<BltBilinearScaleY> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleY(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                          oxa::oxa_uint32 angle) override;
};

class BltBilinearScaleUVCL : public oxa::OxaExecutionUnitImpl_T<BltBilinearScaleUV> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleUV(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                           oxa::oxa_uint32 angle) override;
};

class BltBilinearScaleNV12toRGBCL : public oxa::OxaExecutionUnitImpl_T<BltBilinearScaleNV12toRGB> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleNV12toRGB(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB,
                                  const BltRect& srcRect, const BltRect& dstRect, oxa::oxa_uint32 angle,
                                  oxa::oxa_float gamma, oxa::OxaBuffer* pCSCMatrix) override;
};

class BltBicubicScaleYCL : public oxa::OxaExecutionUnitImpl_T<BltBicubicScaleY> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleY(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                          oxa::oxa_uint32 angle, oxa::oxa_uint32 phases, oxa::OxaImage* pCoefficients) override;
};

class BltBicubicScaleNV12toRGBCL : public oxa::OxaExecutionUnitImpl_T<BltBicubicScaleNV12toRGB> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleNV12toRGB(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB,
                                  const BltRect& srcRect, const BltRect& dstRect, oxa::oxa_uint32 angle,
                                  oxa::oxa_float gamma, oxa::OxaBuffer* pCSCMatrix, oxa::oxa_uint32 phases,
                                  oxa::OxaImage* pCoefficients) override;
};

class BltColorAdjustmentNV12CL : public oxa::OxaExecutionUnitImpl_T<BltColorAdjustmentNV12> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult Adjust(oxa::OxaFrame* pSrc, oxa::OxaFrame* pDst, const BltRect& rect, oxa::oxa_float gammaK,
                          oxa::OxaBuffer* pCSCMatrix, oxa::OxaBuffer* pCSCInvMatrix) override;
};
