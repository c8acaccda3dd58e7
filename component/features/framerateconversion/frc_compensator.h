// "FrcVICompensatorHi", "FrcVICompensatorMiddle" and "FrcVICompensatorLow":
// the picture between two reference pictures of the frame queue, moved along
// the motion vectors and faded back towards a cross-fade where they are not
// to be trusted.
#pragma once

#include "features/framerateconversion/frc_compensator_params.h"
#include "features/framerateconversion/frc_units.h"
#include "oxa/buffer.h"
#include "oxa/circular_buffer.h"
#include "oxa/filter_impl.h"

namespace oxa {

class FrcVICompensator : public OxaFilterImpl {
public:
    FrcVICompensator(const OxaFilterParams* params, oxa_int32 level);

    // NV12, progressive, planes Y and UV.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // Planes Y and UV of the input's type and size, both attached, none in place.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    OxaResult DeclareProperties() override;
    // Drops every resource and the stored size.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;

private:
    struct Level0Vectors {
        OxaInterfacePtr<OxaImage> forward, backward, forwardInfo, backwardInfo;
    };

    void ReadParams();
    void UpdateParameters(oxa_int32 width);
    OxaResult PrepareResources(OxaFrame* pSrcFrame, oxa_int32 blockSize);
    void ReleaseResources();
    OxaResult GetRingImage(OxaCircularBuffer* ring, OxaImage* pTemplate, OxaInterfacePtr<OxaImage>& out);
    OxaResult GetLevel0Vectors(Level0Vectors& out);
    OxaImage* GetDownscaledSource();
    OxaResult FallbackAnalysis();
    OxaResult StaticGainStep();
    OxaResult Interpolate(OxaImage* pDstY, OxaImage* pDstUV, oxa_float c, oxa_uint32 olderAge, oxa_uint32 newerAge);
    // Ok with the interpolated planes in dstY and dstUV, NoProperty (7) while
    // the history is short, else Fail.
    OxaResult InterpolateOutput(OxaImage* pSrcY, OxaImage* pSrcUV, OxaInterfacePtr<OxaImage>& dstY,
                                OxaInterfacePtr<OxaImage>& dstUV);
    OxaResult AttachPlanes(OxaImage* pY, OxaImage* pUV, OxaFrame* pDst);

    const oxa_int32 m_level;
    const FrcLevelTraits m_traits;

    oxa_int32 m_frcStrength = 100;
    oxa_int32 m_fallbackStrength = 50;
    bool m_makeInterpolation = true;
    bool m_drawDebugRect = false;
    bool m_drawFallbackResult = false;
    bool m_useStatic = true;
    bool m_useFallback = true;
    bool m_makeReferenceProc = false;
    bool m_makeFallbackProcessing = false;
    bool m_preReferenceCompensation = true;
    oxa_float m_interpolationCoef = 0.5f;

    FrcThresholds m_thresholds{200, 24};
    static constexpr oxa_int32 kShiftParameter = 6;
    static constexpr oxa_int32 kTimeCoef = 25;
    static constexpr oxa_int32 kBlockSize = 8;

    OxaInterfacePtr<OxaCircularBuffer> m_preparedVectors[2];
    OxaInterfacePtr<OxaCircularBuffer> m_bluredImages;
    OxaInterfacePtr<OxaImage> m_pBlockTypeMask;
    OxaInterfacePtr<OxaImage> m_pStaticGain;
    OxaInterfacePtr<OxaImage> m_pStaticHistory;
    OxaInterfacePtr<OxaImage> m_pFallbackStatistics;
    OxaInterfacePtr<OxaImage> m_pFallbackAnalysis;
    OxaInterfacePtr<OxaImage> m_pFallbackResult;
    OxaInterfacePtr<OxaBuffer> m_pTmpScene;
    // Below the size of a vector field: zero vectors for the interpolation,
    // whose fallback result then asks for the plain cross-fade everywhere.
    bool m_hasVectors = true;
    OxaInterfacePtr<OxaImage> m_pZeroVectors;
    oxa_int32 m_width = 0;
    oxa_int32 m_height = 0;
    OxaPropertyStorage* m_pContext = nullptr;
};

class FrcVICompensatorHi : public FrcVICompensator {
public:
    explicit FrcVICompensatorHi(const OxaFilterParams* params) : FrcVICompensator(params, 0) {}
};

class FrcVICompensatorMiddle : public FrcVICompensator {
public:
    explicit FrcVICompensatorMiddle(const OxaFilterParams* params) : FrcVICompensator(params, 1) {}
};

class FrcVICompensatorLow : public FrcVICompensator {
public:
    explicit FrcVICompensatorLow(const OxaFilterParams* params) : FrcVICompensator(params, 2) {}
};

}  // namespace oxa
