// The execution units of the Blt filter (CL implementations only).
#pragma once

#include "features/blt/blt_records.h"
#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/frame.h"
#include "oxa/image.h"

// Bilinear copy of a luma rectangle; angle 0, 90, 180 or 270. Where every sample sits on a source
// texel it copies the rectangle's bytes (the device's plane copy).
class BltBilinearScaleY : public oxa::OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"BltBilinearScaleY"; }
    virtual oxa::OxaResult ScaleY(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, const BltRect& srcRect,
                                  const BltRect& dstRect, oxa::oxa_uint32 angle) = 0;
};

// Bilinear copy of the chroma of a rectangle given in luma pixels; its bytes copied likewise.
class BltBilinearScaleUV : public oxa::OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"BltBilinearScaleUV"; }
    virtual oxa::OxaResult ScaleUV(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, const BltRect& srcRect,
                                   const BltRect& dstRect, oxa::oxa_uint32 angle) = 0;
};

// NV12 to BGRA, bilinear; pCSCMatrix is the forward matrix, gamma the gamma factor.
class BltBilinearScaleNV12toRGB : public oxa::OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"BltBilinearScaleNV12toRGB"; }
    virtual oxa::OxaResult ScaleNV12toRGB(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB,
                                          const BltRect& srcRect, const BltRect& dstRect, oxa::oxa_uint32 angle,
                                          oxa::oxa_float gamma, oxa::OxaBuffer* pCSCMatrix) = 0;
};

// Luma scaling with a coefficient table (bicubic or Lanczos); not rotated.
class BltBicubicScaleY : public oxa::OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"BltBicubicScaleY"; }
    virtual oxa::OxaResult ScaleY(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, const BltRect& srcRect,
                                  const BltRect& dstRect, oxa::oxa_uint32 angle, oxa::oxa_uint32 phases,
                                  oxa::OxaImage* pCoefficients) = 0;
    // ScaleY, and in the same launch the chroma of the same rectangles (pSrcUV onto pDstUV, the bytes
    // BltBilinearScaleUV makes) where its table form has a run of quads: *withChroma then true,
    // else false with the chroma left to BltBilinearScaleUV.
    virtual oxa::OxaResult ScaleYWithChroma(oxa::OxaImage* pSrc, oxa::OxaImage* pDst, oxa::OxaImage* pSrcUV,
                                            oxa::OxaImage* pDstUV, const BltRect& srcRect, const BltRect& dstRect,
                                            oxa::oxa_uint32 angle, oxa::oxa_uint32 phases,
                                            oxa::OxaImage* pCoefficients, bool* withChroma) = 0;
};

// NV12 to BGRA with a coefficient table for luma.
class BltBicubicScaleNV12toRGB : public oxa::OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"BltBicubicScaleNV12toRGB"; }
    virtual oxa::OxaResult ScaleNV12toRGB(oxa::OxaImage* pSrcY, oxa::OxaImage* pSrcUV, oxa::OxaImage* pDstRGB,
                                          const BltRect& srcRect, const BltRect& dstRect, oxa::oxa_uint32 angle,
                                          oxa::oxa_float gamma, oxa::OxaBuffer* pCSCMatrix, oxa::oxa_uint32 phases,
                                          oxa::OxaImage* pCoefficients) = 0;
};

// Colour adjustment of an NV12 rectangle from pSrc into pDst (the same frame in place).
class BltColorAdjustmentNV12 : public oxa::OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"BltColorAdjustmentNV12"; }
    virtual oxa::OxaResult Adjust(oxa::OxaFrame* pSrc, oxa::OxaFrame* pDst, const BltRect& rect,
                                  oxa::oxa_float gammaK, oxa::OxaBuffer* pCSCMatrix,
                                  oxa::OxaBuffer* pCSCInvMatrix) = 0;
};
