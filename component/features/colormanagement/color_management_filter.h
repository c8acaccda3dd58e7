// "ColorManagement": skin-tone correction, vibrance and brighter whites
// through 256 x 256 chroma tables applied in one pass over an NV12 frame; all
// on the device.
#pragma once

#include <vector>

#include "features/colormanagement/region_parameters.h"
#include "oxa/buffer.h"
#include "oxa/filter_impl.h"
#include "oxa/image.h"

namespace oxa {

class ColorManagementFilter : public OxaFilterImpl {
public:
    explicit ColorManagementFilter(const OxaFilterParams* params);
    ~ColorManagementFilter() override;

    // NV12, progressive, planes Y and UV.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // The input's size in a frame of its own.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Releases the buffers and forgets the vibrance strength.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSource, OxaFrame* pDestination) override;
    OxaResult DeclareProperties() override;

private:
    OxaResult AllocateResources();
    OxaResult AllocBuffer(qor_size size, OxaInterfacePtr<OxaBuffer>& buffer, const wchar_t* text);
    // Rebuilds the vibrance tables when the strength differs from the last built one.
    OxaResult UpdateVibrance();
    // This frame's histogram, and the skin table from the previous frame's.
    OxaResult UpdateSkinTone(OxaImage* srcUV, OxaImage* srcY);

    OxaInterfacePtr<OxaBuffer> m_colorStretchLUT;
    OxaInterfacePtr<OxaBuffer> m_colorStretchAddLUT;
    OxaInterfacePtr<OxaBuffer> m_regions;
    OxaInterfacePtr<OxaBuffer> m_blueStretchRegion;
    RegionParameters m_colorVibranceRegionParams[RegionsNumber];
    RegionParameters m_blueStretchRegionParams;
    oxa_float m_lastVibranceStrength = -1.0f;
    OxaInterfacePtr<OxaBuffer> m_skinToneLUTDefault;
    std::vector<oxa_uint8> m_skinToneLUTDefaultHost;
    OxaInterfacePtr<OxaBuffer> m_hueGaussParams;
    OxaInterfacePtr<OxaBuffer> m_satGaussParams;
    OxaInterfacePtr<OxaBuffer> m_lumaFactor;
    oxa_uint8 m_calculatedHistogramIndex = 0;
    OxaInterfacePtr<OxaBuffer> m_pHistogramBuffer;
    OxaInterfacePtr<OxaBuffer> m_pNormalizedHistogramBuffer[2];
    OxaInterfacePtr<OxaBuffer> m_accumulatedHueHist;
    OxaInterfacePtr<OxaBuffer> m_accumulatedSatHist;
    OxaInterfacePtr<OxaBuffer> m_smoothedHueHist;
    OxaInterfacePtr<OxaBuffer> m_skinToneLUT;
};

}  // namespace oxa
