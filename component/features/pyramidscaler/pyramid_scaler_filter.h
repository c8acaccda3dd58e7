// "PyramidScaler": publishes a pyramid of luma images of each frame under
// "PyramidScalerData" (level 0 the frame's Y plane, each further level the
// one before low-pass filtered and halved); the frame passes unchanged.
#pragma once

#include "oxa/filter_impl.h"
#include "oxa/image.h"
#include "oxa/pyramid_storage.h"

namespace oxa {

class PyramidScalerVIFilter : public OxaFilterImpl {
public:
    explicit PyramidScalerVIFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    // NV12, progressive, plane Y.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // The input's meta with no planes: the working frame is not touched.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Builds and publishes this frame's pyramid, or with "FilterExecutionFlag"
    // 1 publishes the last one again. A build that fails anywhere publishes
    // nothing and leaves no pyramid to publish again.
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    // Releases the pyramid.
    OxaResult Reset() override;
    OxaResult DeclareProperties() override;

private:
    // A level count outside 1 .. 10 is traced and the count in force kept.
    void ReadParams();
    // A pyramid of m_levels entries: level 0 the plane (a pooled copy of a
    // surface's plane), the others new images of each level's size.
    OxaResult Build(OxaImage* pInputPlane, OxaInterfacePtr<OxaPyramidStorage>& pyramid);
    OxaResult Publish(OxaPropertyStorage* pContext);

    oxa_int32 m_executionFlag = 0;
    OxaInterfacePtr<OxaPyramidStorage> m_pyramid;
    oxa_uint32 m_levels = 5;
};

}  // namespace oxa
