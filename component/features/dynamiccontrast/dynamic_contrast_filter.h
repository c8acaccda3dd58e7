// "DynamicContrast": a per-frame tone curve for luma from its histogram,
// smoothed over time, and a chroma gain around 128; all on the device.
#pragma once

#include "oxa/buffer.h"
#include "oxa/filter_impl.h"
#include "oxa/image.h"

namespace oxa {

class DynamicContrastFilter : public OxaFilterImpl {
public:
    explicit DynamicContrastFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}
    ~DynamicContrastFilter() override;

    // NV12, progressive, planes Y and UV.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // The input's size, in place on both planes.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Releases the buffers: the next frame starts from a zero model.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSource, OxaFrame* pDestination) override;
    OxaResult DeclareProperties() override;

private:
    // Allocates what is missing; true in *fresh, with the model zeroed, until a
    // frame has completed since creation or Reset.
    OxaResult AllocateResources(bool* fresh);
    OxaResult ReadParams();
    OxaResult Gather(OxaImage* planeY);
    OxaResult Adjust(oxa_uint32 totalPix);
    OxaResult Apply(OxaImage* planeYIn, OxaImage* planeYOut, OxaImage* planeUVIn, OxaImage* planeUVOut);

    oxa_int32 m_startX = 0;
    oxa_int32 m_startY = 0;
    oxa_double m_strength = 0;
    oxa_double m_linearStrength = 0;
    bool m_protection = true;
    bool m_analyzePrevHist = false;
    OxaInterfacePtr<OxaBuffer> m_lutBuf;
    OxaInterfacePtr<OxaBuffer> m_gainUVBuf;
    OxaInterfacePtr<OxaBuffer> m_imageHistBuf;
    OxaInterfacePtr<OxaBuffer> m_modelState;
    bool m_modelStarted = false;  // a frame has completed on the model
};

}  // namespace oxa
