// The units "FrameTemporalDenoise" (progressive frames) and
// "FieldTemporalDenoise" (interlaced frames): one recursive denoise step of a
// plane, each as a kernel and on the host.
#pragma once

#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

// pSrcImage, pPrevDstImage and pDstImage: the same size and pixel size, and
// three different images.
class FrameTemporalDenoise : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FrameTemporalDenoise"; }
    virtual OxaResult Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage, oxa_float coeff) = 0;
};

class FieldTemporalDenoise : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FieldTemporalDenoise"; }
    virtual OxaResult Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage, oxa_float coeff) = 0;
};

class FrameTemporalDenoiseCL : public OxaExecutionUnitImpl_T<FrameTemporalDenoise> {
public:
    FrameTemporalDenoiseCL(OxaDevice* device, OxaExecutionUnitContext context);
    OxaResult Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage, oxa_float coeff) override;

private:
    oxa_uint64 m_KernelIdFrameTemporalDenoise;
};

class FieldTemporalDenoiseCL : public OxaExecutionUnitImpl_T<FieldTemporalDenoise> {
public:
    FieldTemporalDenoiseCL(OxaDevice* device, OxaExecutionUnitContext context);
    OxaResult Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage, oxa_float coeff) override;

private:
    oxa_uint64 m_KernelIdFieldTemporalDenoise;
};

class FrameTemporalDenoiseCPU : public OxaExecutionUnitImpl_T<FrameTemporalDenoise> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage, oxa_float coeff) override;
};

class FieldTemporalDenoiseCPU : public OxaExecutionUnitImpl_T<FieldTemporalDenoise> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage, oxa_float coeff) override;
};

}  // namespace oxa
