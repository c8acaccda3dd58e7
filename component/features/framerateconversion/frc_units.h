// The frame-rate compensator's units: "FrcVIFallbackAnalysis",
// "FrcVIBlurImage" (CL and CPU), "FrcVICalculateStaticGain" and
// "FrcVIInterpolate".
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

// What the fallback analysis reads and writes. Vector images: one packed
// vector per block; statistics, state and result: 256-word images.
struct FrcFallbackInputs {
    OxaImage* forward;
    OxaImage* backward;
    OxaImage* forwardInfo;
    OxaImage* backwardInfo;
    OxaImage* forwardOut;
    OxaImage* backwardOut;
    OxaImage* forwardPrev;
    OxaImage* backwardPrev;
    OxaImage* forwardPrevPrev;
    OxaImage* backwardPrevPrev;  // handed over with the others; the kernel does not read it
    OxaImage* statistics;
    OxaImage* analysis;
    OxaBuffer* scene;
    OxaImage* result;
    OxaImage* blockMask;
    oxa_int32 shiftParameter;
    oxa_int32 timeCoef;
    oxa_int32 fallbackStrength;
    oxa_int32 longVectorThresh;
    oxa_int32 bigOcclusionThresh;
    bool hasHistory;
    oxa_int32 level;
};

class FrcVIFallbackAnalysis : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FrcVIFallbackAnalysis"; }
    virtual OxaResult Analyse(const FrcFallbackInputs& in) = 0;
};

class FrcVIBlurImage : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FrcVIBlurImage"; }
    // pDst: another image of pSrc's size and pixel size.
    virtual OxaResult Blur(OxaImage* pSrc, OxaImage* pDst) = 0;
};

class FrcVICalculateStaticGain : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FrcVICalculateStaticGain"; }
    // prev, next: blurred low-resolution luma (older, newer); forward,
    // backward: prepared vector fields; history and gain: one byte per
    // low-resolution pixel.
    virtual OxaResult Calculate(OxaImage* prev, OxaImage* next, OxaImage* forward, OxaImage* backward,
                                OxaImage* history, OxaImage* gain, oxa_int32 blockSize, oxa_float downscaleRatio) = 0;
};

struct FrcInterpolateInputs {
    OxaImage* newerY;
    OxaImage* olderY;
    OxaImage* dstY;
    OxaImage* newerUV;
    OxaImage* olderUV;
    OxaImage* dstUV;
    OxaImage* staticGain;
    OxaImage* next;
    OxaImage* forward;
    OxaImage* backward;
    OxaImage* previous;
    OxaImage* fallbackResult;
    OxaImage* blockMask;
    oxa_float c;
    oxa_int32 blockSize;
    bool useHistory;
    bool useStatic;
    bool drawDebugRect;
    oxa_int32 level;
};

class FrcVIInterpolate : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FrcVIInterpolate"; }
    virtual OxaResult Interpolate(const FrcInterpolateInputs& in) = 0;
};

class FRCVIFallbackAnalysisGPU : public OxaExecutionUnitImpl_T<FrcVIFallbackAnalysis> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Analyse(const FrcFallbackInputs& in) override;
};

class FrcVIBlurImageGPU : public OxaExecutionUnitImpl_T<FrcVIBlurImage> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Blur(OxaImage* pSrc, OxaImage* pDst) override;
};

class FrcVIBlurImageCPU : public OxaExecutionUnitImpl_T<FrcVIBlurImage> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Blur(OxaImage* pSrc, OxaImage* pDst) override;
};

class FRCVICalculateStaticGainGPU : public OxaExecutionUnitImpl_T<FrcVICalculateStaticGain> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Calculate(OxaImage* prev, OxaImage* next, OxaImage* forward, OxaImage* backward, OxaImage* history,
                        OxaImage* gain, oxa_int32 blockSize, oxa_float downscaleRatio) override;
};

class FrcVIInterpolateGPU : public OxaExecutionUnitImpl_T<FrcVIInterpolate> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Interpolate(const FrcInterpolateInputs& in) override;
};

// Ok when the blur's source and destination exist, differ and have one size
// and pixel size; otherwise traced and InvalidArgument (2).
OxaResult CheckBlurImages(OxaImage* pSrc, OxaImage* pDst, const wchar_t* file, const wchar_t* facility);

}  // namespace oxa
