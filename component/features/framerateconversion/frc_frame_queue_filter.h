// "FrcFrameQueueFilter": keeps the recent reference pictures of the
// frame-rate converter in rings, publishes the reference rings in the frame
// context and passes on the reference picture two steps back.
#pragma once

#include "oxa/circular_buffer.h"
#include "oxa/filter_impl.h"

namespace oxa {

class FrcFrameQueueFilter : public OxaFilterImpl {
public:
    static constexpr oxa_uint32 kInputCapacity = 5;
    static constexpr oxa_uint32 kReferenceCapacity = 4;

    explicit FrcFrameQueueFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    // NV12, progressive, planes Y and UV; also the compensators' input.
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    // Planes Y and UV of the input's size, both attached, none in place.
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    OxaResult DeclareProperties() override;
    // Drops the rings; the next Process starts empty.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;

private:
    void ReadParams();
    OxaResult CreateQueues();
    // The planes to push into the input rings (kept copies on a reference; the
    // luma the context's pyramid kept where it has one).
    OxaResult PlanesToPush(OxaPropertyStorage* pContext, OxaImage* pY, OxaImage* pUV,
                           OxaInterfacePtr<OxaImage>& pushY, OxaInterfacePtr<OxaImage>& pushUV);

    OxaInterfacePtr<OxaCircularBuffer> m_pInputPlaneYQueue;
    OxaInterfacePtr<OxaCircularBuffer> m_pInputPlaneUVQueue;
    OxaInterfacePtr<OxaCircularBuffer> m_pRefPlaneYQueue;
    OxaInterfacePtr<OxaCircularBuffer> m_pRefPlaneUVQueue;
    bool m_isReferenceFrame = true;
    bool m_passFramesThrough = false;
};

// NV12, progressive, planes Y and UV; a null meta is traced as (file,
// facility) and gives InvalidArgument (2).
OxaResult NegotiateFrcInput(OxaFrameMeta* pInMeta, const wchar_t* file, const wchar_t* facility);
// The input's size and type, planes Y and UV supplied by attaching, none in place.
OxaResult NegotiateFrcOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta, const wchar_t* file,
                             const wchar_t* facility);

}  // namespace oxa
