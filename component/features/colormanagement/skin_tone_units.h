// The skin-tone analysis units of colour management (kernels only): the
// histograms, their normalisation, the model fit and the correction table.
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class SkinToneCalcHistUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SkinToneCalcHistUnit"; }
    // Adds the skin-range samples of texel columns startX / 2 .. stopX / 2 - 1 and
    // chroma rows startY .. stopY - 1 to histogram (768 u32: hue, saturation, luma).
    virtual OxaResult CalcHist(OxaImage* uvPlane, OxaImage* yPlane, OxaBuffer* histogram, oxa_int32 startX,
                               oxa_int32 stopX, oxa_int32 startY, oxa_int32 stopY) = 0;
};

class SkinToneNormalizeHistogramUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SkinToneNormalizeHistogramUnit"; }
    // normalized (512 u16, luma centre f32 in the first four bytes) from histogram, which is cleared.
    virtual OxaResult NormalizeHistogram(OxaBuffer* histogram, OxaBuffer* normalized, oxa_uint32 scaleFactor) = 0;
};

class SkinToneFindGaussUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SkinToneFindGaussUnit"; }
    virtual OxaResult FindGauss(OxaBuffer* histogramsBuffer, OxaBuffer* accumulatedHueHist,
                                OxaBuffer* accumulatedSatHist, OxaBuffer* smoothedHueHist, oxa_uint32 scaleFactor,
                                oxa_float alphaFactor, oxa_float smoothFactor, OxaBuffer* pLumaFactor,
                                OxaBuffer* pHueGaussParams, OxaBuffer* pSatGaussParams) = 0;
};

class SkinToneGenerateLUTUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SkinToneGenerateLUTUnit"; }
    // outputLUT (65,536 x {U', V'}) from the model; outputPitch in bytes per table row.
    virtual OxaResult GenerateLUT(OxaBuffer* outputLUT, OxaBuffer* histograms, oxa_uint32 scaleFactor,
                                  oxa_int32 outputPitch, oxa_float gain, OxaBuffer* pLumaFactor, OxaBuffer* pHueGauss,
                                  OxaBuffer* pSatGauss) = 0;
};

class SkinToneCalcHistCL : public OxaExecutionUnitImpl_T<SkinToneCalcHistUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult CalcHist(OxaImage* uvPlane, OxaImage* yPlane, OxaBuffer* histogram, oxa_int32 startX, oxa_int32 stopX,
                       oxa_int32 startY, oxa_int32 stopY) override;
};

class SkinToneNormalizeHistogramCL : public OxaExecutionUnitImpl_T<SkinToneNormalizeHistogramUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult NormalizeHistogram(OxaBuffer* histogram, OxaBuffer* normalized, oxa_uint32 scaleFactor) override;
};

class SkinToneFindGaussCL : public OxaExecutionUnitImpl_T<SkinToneFindGaussUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FindGauss(OxaBuffer* histogramsBuffer, OxaBuffer* accumulatedHueHist, OxaBuffer* accumulatedSatHist,
                        OxaBuffer* smoothedHueHist, oxa_uint32 scaleFactor, oxa_float alphaFactor,
                        oxa_float smoothFactor, OxaBuffer* pLumaFactor, OxaBuffer* pHueGaussParams,
                        OxaBuffer* pSatGaussParams) override;
};

class SkinToneGenerateLUTCL : public OxaExecutionUnitImpl_T<SkinToneGenerateLUTUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult GenerateLUT(OxaBuffer* outputLUT, OxaBuffer* histograms, oxa_uint32 scaleFactor, oxa_int32 outputPitch,
                          oxa_float gain, OxaBuffer* pLumaFactor, OxaBuffer* pHueGauss, OxaBuffer* pSatGauss) override;
};

}  // namespace oxa
