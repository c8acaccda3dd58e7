// Demonstration mode: the unprocessed left half beside the processed right
// half, split by a black line.
#include "features/blt/blt_param_storage.h"
#include "oxa/frame_impl.h"
#include "videoprocessor/component_trace.h"
#include "videoprocessor/video_processor.h"

namespace qor {

namespace {

const wchar_t* const kRectangleProperties[] = {L"OutputLeft", L"OutputTop",  L"OutputRight", L"OutputBottom",
                                               L"InputLeft",  L"InputTop",   L"InputRight",  L"InputBottom"};

}  // namespace

// Passing false writes 0 to all eight properties, which clears the rectangles of an earlier demo.
// Without a Blt feature there is nothing to set.
void QORVideoProcessorImpl::SetBltRectangles(bool demo) {
    if (!m_pBlt) return;
    const oxa::oxa_int32 values[] = {m_widthIn / 2,  0, m_widthIn,  m_heightIn,
                                     m_widthOut / 2, 0, m_widthOut, m_heightOut};
    for (size_t i = 0; i < 8; ++i) m_pBlt->SetProperty(kRectangleProperties[i], demo ? values[i] : 0);
}

// Queues the left half as an extra blit in the frame context. A storage already attached there is
// reused, so its earlier blits stay; otherwise a new one is attached under BLT_PARAM_STORAGE_KEY.
// If creation fails, the method returns without adding the blit and without telling the caller.
void QORVideoProcessorImpl::AddDemoBlit(oxa::OxaPropertyStorage* frameContext, oxa::OxaFrame* frameIn) {
    oxa::OxaInterfacePtr<BltParamStorage> storage = BltParamStorageOf(frameContext);
    if (!storage) {
        if (BltParamStorage::Create(&storage) != oxa::OxaResult::Ok) return;
        frameContext->SetProperty(BLT_PARAM_STORAGE_KEY, static_cast<oxa::OxaInterface*>(storage.Get()));
    }
    // The halves are cut with integer division before the cast, so the edge falls on a whole
    // pixel. An input of 1920x1080 and an output of 1280x720 map 960x1080 onto 640x720.
    const BltRect src{0, 0, static_cast<oxa::oxa_float>(m_widthIn / 2), static_cast<oxa::oxa_float>(m_heightIn)};
    const BltRect dst{0, 0, static_cast<oxa::oxa_float>(m_widthOut / 2), static_cast<oxa::oxa_float>(m_heightOut)};
    const oxa::oxa_uint32 angle = 0;
    const oxa::oxa_int32 scale = BltScaleAuto;
    const BltColorAdjust neutral{0, 1, 0, 1, 1, 0};
    storage->Add(frameIn, &src, &dst, &angle, &scale, &neutral);
}

QOR_RESULT QORVideoProcessorImpl::DrawSplitLine(oxa::OxaFrameImpl& frameOut) {
    // The line is two columns wide and straddles the middle: a width of 1920 gives x = 959, so
    // columns 959 and 960 are filled.
    const oxa::oxa_int x = m_widthOut / 2 - 1;
    if (frameOut.GetFormat() == oxa::OxaFrameFormat::BGRA) {
        const oxa::oxa_float fill[4] = {0, 0, 0, 255};
        oxa::OxaImage* planeBGRA = frameOut.GetPlane(oxa::OxaPlaneId::PlaneBGRA);
        if (!planeBGRA || planeBGRA->Fill(x, 0, 2, m_heightOut, fill) != oxa::OxaResult::Ok) {
            QOR_VP_TRACE_ASSERTION(L"planeBGRA->Fill(m_widthOut/2 - 1, 0, 2, m_heightOut, fill) == OxaResult::Ok");
            return QOR_FAIL;
        }
    } else if (frameOut.GetFormat() == oxa::OxaFrameFormat::NV12) {
        // Only the luma plane is filled; PlaneUV keeps the chroma of the picture.
        const oxa::oxa_float fill[4] = {0, 0, 0, 0};
        oxa::OxaImage* planeY = frameOut.GetPlane(oxa::OxaPlaneId::PlaneY);
        if (!planeY || planeY->Fill(x, 0, 2, m_heightOut, fill) != oxa::OxaResult::Ok) {
            QOR_VP_TRACE_ASSERTION(L"planeY->Fill(m_widthOut/2 - 1, 0, 2, m_heightOut, fill) == OxaResult::Ok");
            return QOR_FAIL;
        }
    }
    // A format other than BGRA and NV12 also ends here: no line is drawn and the call succeeds.
    return QOR_OK;
}

}  // namespace qor
