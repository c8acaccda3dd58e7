// The CL implementations of the Blt filter's units.
#pragma once

#include "features/blt/scale_pass_tables.h"
#include "features/blt/units/blt_pass_buffers.h"
#include "features/blt/units/blt_units.h"

class BltBilinearScaleYCL : public oxa::OxaExecutionUnitImpl_T<BltBilinearScaleY> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleY(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                          oxa::oxa_uint32 angle) override;

private:
    BltPassBuffers m_passes;  // the column table
};

class BltBilinearScaleUVCL : public oxa::OxaExecutionUnitImpl_T<BltBilinearScaleUV> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleUV(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                           oxa::oxa_uint32 angle) override;

private:
    BltPassBuffers m_passes;  // the column table
};

class BltBilinearScaleNV12toRGBCL : public oxa::OxaExecutionUnitImpl_T<BltBilinearScaleNV12toRGB> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleNV12toRGB(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB,
                                  const BltRect& srcRect, const BltRect& dstRect, oxa::oxa_uint32 angle,
                                  oxa::oxa_float gamma, oxa::OxaBuffer* pCSCMatrix) override;

private:
    // The column table of the pixels px of a destination width pixels wide in passes (null when the
    // map's texels are no pairs).
    oxa::OxaResult Columns(BltPassBuffers& passes, oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV,
                           const BltAffineMap& m, float muvx, const BltPixels& px, int width, oxa::OxaBuffer** out);
    // The table forms' arguments up to the rectangle's top.
    oxa::OxaResult SetTableArgs(oxa::OxaKernel* pKernel, oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV,
                                oxa::OxaImage* pDstRGB, const BltAffineMap& m, float muvy, const BltPixels& px,
                                oxa::OxaBuffer* pCSCMatrix, oxa::OxaBuffer* pColumns, oxa::oxa_uint32* index);
    // The table form over px, its form for the run of columns of px whose texels follow on
    // (m_passes' table), and the map form.
    oxa::OxaResult Table(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB, const BltAffineMap& m,
                         float muvy, const BltPixels& px, oxa::oxa_float gamma, oxa::OxaBuffer* pCSCMatrix,
                         oxa::OxaBuffer* pColumns);
    oxa::OxaResult Run(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB, const BltAffineMap& m,
                       float muvy, const BltPixels& px, oxa::OxaBuffer* pCSCMatrix, oxa::OxaBuffer* pColumns);
    oxa::OxaResult Map(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB, const BltRect& dstRect,
                       const BltAffineMap& m, const float muv[2], oxa::oxa_float gamma, oxa::OxaBuffer* pCSCMatrix);

    BltPassBuffers m_passes;      // the column table
    BltPassBuffers m_headPasses;  // the table of the columns before a run
    BltPassBuffers m_tailPasses;  // the table of the columns after a run
};

class BltBicubicScaleYCL : public oxa::OxaExecutionUnitImpl_T<BltBicubicScaleY> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleY(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                          oxa::oxa_uint32 angle, oxa::oxa_uint32 phases, oxa::OxaImage* pCoefficients) override;
    oxa::OxaResult ScaleYWithChroma(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, oxa::OxaImage* pSrcUV,
                                    oxa::OxaImage* pDstUV, const BltRect& srcRect, const BltRect& dstRect,
                                    oxa::oxa_uint32 angle, oxa::oxa_uint32 phases, oxa::OxaImage* pCoefficients,
                                    bool* withChroma) override;

private:
    // ScaleY, with the chroma's planes (both null: none) in the same launch where their table form
    // has a run of quads (*withChroma).
    oxa::OxaResult Scale(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstUV,
                         const BltRect& srcRect, const BltRect& dstRect, oxa::oxa_uint32 phases,
                         oxa::OxaImage* pCoefficients, bool* withChroma);

    BltPassBuffers m_passes;
    BltPassBuffers m_chromaPasses;  // the chroma's column table
};

class BltBicubicScaleNV12toRGBCL : public oxa::OxaExecutionUnitImpl_T<BltBicubicScaleNV12toRGB> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult ScaleNV12toRGB(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB,
                                  const BltRect& srcRect, const BltRect& dstRect, oxa::oxa_uint32 angle,
                                  oxa::oxa_float gamma, oxa::OxaBuffer* pCSCMatrix, oxa::oxa_uint32 phases,
                                  oxa::OxaImage* pCoefficients) override;

private:
    // The kernel's destination pixels from *index on: left, top, width.
    oxa::OxaResult SetPixels(oxa::OxaKernel* pKernel, oxa::oxa_uint32* index, const BltPixels& px);
    // The one-pass form for maps that turn the picture.
    oxa::OxaResult Rotated(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB, const BltAffineMap& m,
                           const BltPixels& px, oxa::oxa_float gamma, oxa::OxaBuffer* pCSCMatrix,
                           oxa::oxa_uint32 phases, oxa::OxaImage* pCoefficients);

    BltPassBuffers m_passes;
};

class BltColorAdjustmentNV12CL : public oxa::OxaExecutionUnitImpl_T<BltColorAdjustmentNV12> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    oxa::OxaResult Adjust(oxa::OxaFrame* pSrc, oxa::OxaFrame* pDst, const BltRect& rect, oxa::oxa_float gammaK,
                          oxa::OxaBuffer* pCSCMatrix, oxa::OxaBuffer* pCSCInvMatrix) override;
};
