// The four units of dynamic contrast, each as a kernel ("CL") and on the host ("CPU").
#pragma once

#include "features/dynamiccontrast/dynamic_contrast_algorithm.h"
#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class GatherHistogramUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"GatherHistogramUnit"; }
    // outHist (256 u32) = the histogram of the luma bytes in columns startX ..
    // width - 1 and rows startY .. height - 1 (the kernel starts at the next
    // multiple of 4 columns).
    virtual OxaResult GatherHistogram(OxaImage* inPlaneY, OxaBuffer* outHist, oxa_uint32 startX,
                                      oxa_uint32 startY) = 0;
};

class AdjustHistogramUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"AdjustHistogramUnit"; }
    // Updates the temporal model from the histogram; writes the 256-entry
    // table and the chroma gain (one f32 within 0.8 .. 1.2).
    virtual OxaResult AdjustHistogram(OxaBuffer* histogram, OxaBuffer* lut, OxaBuffer* uvGain, oxa_uint32 totalPix,
                                      oxa_float strength, oxa_float linearStrength, bool enableProtection,
                                      OxaBuffer* pModelState) = 0;
    // Starts a zero model, as the caller's newly zeroed model state does.
    virtual void ResetModel() {}
};

class FloatLUTUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FloatLUTUnit"; }
    // Maps the luma bytes of the region through the table (256 f32) with dither.
    virtual OxaResult FloatLUT(OxaBuffer* lut, OxaImage* inPlaneY, OxaImage* outPlaneY, oxa_uint32 startX,
                               oxa_uint32 startY) = 0;
};

class GainUVUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"GainUVUnit"; }
    // Scales the chroma bytes of the region around 128 by the gain (one f32).
    virtual OxaResult GainUV(OxaImage* inPlaneUV, OxaImage* outPlaneUV, OxaBuffer* uvGain, oxa_uint32 startX,
                             oxa_uint32 startY) = 0;
};

class GatherHistogramUnitCL : public OxaExecutionUnitImpl_T<GatherHistogramUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult GatherHistogram(OxaImage* inPlaneY, OxaBuffer* outHist, oxa_uint32 startX, oxa_uint32 startY) override;
};

class GatherHistogramUnitCPU : public OxaExecutionUnitImpl_T<GatherHistogramUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult GatherHistogram(OxaImage* inPlaneY, OxaBuffer* outHist, oxa_uint32 startX, oxa_uint32 startY) override;
};

class AdjustHistogramUnitCL : public OxaExecutionUnitImpl_T<AdjustHistogramUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult AdjustHistogram(OxaBuffer* histogram, OxaBuffer* lut, OxaBuffer* uvGain, oxa_uint32 totalPix,
                              oxa_float strength, oxa_float linearStrength, bool enableProtection,
                              OxaBuffer* pModelState) override;
};

class AdjustHistogramUnitCPU : public OxaExecutionUnitImpl_T<AdjustHistogramUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult AdjustHistogram(OxaBuffer* histogram, OxaBuffer* lut, OxaBuffer* uvGain, oxa_uint32 totalPix,
                              oxa_float strength, oxa_float linearStrength, bool enableProtection,
                              OxaBuffer* pModelState) override;
    void ResetModel() override { m_algorithm.ResetModel(); }

private:
    OstrelDynamicContrastVer2Algorithm m_algorithm;
};

class FloatLUTUnitCL : public OxaExecutionUnitImpl_T<FloatLUTUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FloatLUT(OxaBuffer* lut, OxaImage* inPlaneY, OxaImage* outPlaneY, oxa_uint32 startX,
                       oxa_uint32 startY) override;
};

class FloatLUTUnitCPU : public OxaExecutionUnitImpl_T<FloatLUTUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FloatLUT(OxaBuffer* lut, OxaImage* inPlaneY, OxaImage* outPlaneY, oxa_uint32 startX,
                       oxa_uint32 startY) override;
};

class GainUVUnitCL : public OxaExecutionUnitImpl_T<GainUVUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult GainUV(OxaImage* inPlaneUV, OxaImage* outPlaneUV, OxaBuffer* uvGain, oxa_uint32 startX,
                     oxa_uint32 startY) override;
};

class GainUVUnitCPU : public OxaExecutionUnitImpl_T<GainUVUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult GainUV(OxaImage* inPlaneUV, OxaImage* outPlaneUV, OxaBuffer* uvGain, oxa_uint32 startX,
                     oxa_uint32 startY) override;
};

// The dither of the texel whose hash inputs are hi and lo (the kernel's work-item
// positions): four bytes, byte k for the texel's byte k.
oxa_uint32 DcDither(oxa_uint32 hi, oxa_uint32 lo);

}  // namespace oxa
