// "MosquitoNoiseReduction": removes the ringing that block-based compression
// leaves in flat areas beside strong edges, from the luma plane of NV12.
#pragma once

#include "features/mosquitonoise/mnr_synthetic_analyzer.h"
#include "features/mosquitonoise/mosquito_noise_settings.h"
#include "oxa/filter_impl.h"

namespace oxa {

inline constexpr const wchar_t* PropertyMosquitoNoiseReductionStrength = L"MosquitoNoiseReductionStrength";
inline constexpr const wchar_t* PropertyAdaptiveFiltration = L"AdaptiveFiltration";
inline constexpr const wchar_t* PropertySynthDetection = L"Synth_detection";

class MosquitoNoiseFilter : public OxaFilterImpl {
public:
    explicit MosquitoNoiseFilter(const OxaFilterParams* params);

    // NV12, progressive, plane Y.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // Plane Y of the input's size; the in-place set as the connector proposes it.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Releases every device object; the analyzer keeps its state.
    OxaResult Reset() override;
    // Classification, gain map and one or two removal passes on the luma; the
    // strength read here shapes the next frame.
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    OxaResult DeclareProperties() override;

private:
    OxaResult InitResource(OxaFrame* pSrcFrame, OxaDevice* pDevice);
    // Uploads the LUT of the settings when its bytes differ from the last upload.
    OxaResult UpdateLut(const MnrSettings* settings);
    OxaResult ReadParams();
    // The synthetic analysis and adaptive switch applied to the strength record;
    // analyzerResult gets the analyzer's failure, if any.
    OxaResult AdjustStrength(OxaFrame* pSrcFrame, OxaResult& analyzerResult);
    OxaResult RemovalPasses(OxaImage* source, OxaImage* destination, oxa_int32 width, oxa_int32 height);

    oxa_int64 m_allocatedPitch = 0;
    oxa_int64 m_allocatedSlicePitch = 0;
    // The frame size the maps were allocated for (0 = none).
    oxa_int32 m_allocatedWidth = 0;
    oxa_int32 m_allocatedHeight = 0;
    MnrSettings m_settings{};
    oxa_int32 m_strength = 68;
    bool m_paramsRead = false;  // once the first frame has read the properties
    bool m_adaptiveFiltration = true;
    oxa_int32 m_strideMap = 0;
    oxa_int32 m_strideBlockMap = 0;
    oxa_int32 m_strideSmallMap = 0;
    bool m_isDrawGain = false;
    oxa_int32 m_synthDetection = 0;
    OxaInterfacePtr<OxaBuffer> m_pEdgeMap, m_pFlagMap, m_pGainMap, m_pMosqMap, m_pBlockMap, m_pTextureClassified;
    OxaInterfacePtr<OxaImage> m_pInterm;
    OxaInterfacePtr<OxaBuffer> m_pLut;
    oxa_float m_lut[MNR_REMOVAL_LUT_SIZE] = {};
    oxa_float m_lutUploaded[MNR_REMOVAL_LUT_SIZE];
    MnrStrengthInfo m_initialStrengthInfo = MnrInitialStrengthInfo();
    MNRSynthethicAnalyzer m_synthAnalyzer;
    bool m_initialized = false;
};

}  // namespace oxa
