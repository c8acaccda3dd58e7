/*
 * Runs one step of motion-adaptive deinterlacing: three fields from the history and the stored
 * motion go through a luma and a chroma unit into the output frame. InitAlgorithmResources has to
 * prepare the maps for the current field size before ExecuteMethod, because the shared plane check
 * refuses null or undersized maps. The maps are the state kept between calls, so each result
 * depends on the fields processed before it. The stored width and height tell whether the maps can
 * be kept, and Reset clears both together.
 */
#include "features/deinterlace/motion_adaptive_filter.h"

#include "features/deinterlace/deinterlace_support.h"
#include "features/shared/argument_checks.h"
#include "features/deinterlace/ma2_units.h"
#include "oxa/device.h"

namespace oxa {

OxaResult MotionAdaptiveFilter::Reset() {
    for (int i = 0; i < 2; ++i) {
        m_lumaMotionMap[i].Release();
        m_chromaMotionMap[i].Release();
    }
    // Zero marks the maps as absent, so the next InitAlgorithmResources does not take its early
    // return for a real frame size.
    m_width = 0;
    m_height = 0;
    return OxaResult::Ok;
}

void MotionAdaptiveFilter::RegisterChromaUnit() {
    RegisterExecutionUnit(MA2ChromaProcessingUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<MA2ChromaProcessingCL>);
    RegisterExecutionUnit(MA2ChromaProcessingUnit::UnitName(), L"CPU",
                          &OxaCreateExecutionUnit<MA2ChromaProcessingCPU>);
}

OxaResult MotionAdaptiveFilter::InitAlgorithmResources(OxaFrame* pSrcFrame, OxaDevice*) {
    const wchar_t* const kFacility = m_trace.facility;
    const wchar_t* const kFile = m_trace.file;
    if (!DeintHasNv12Planes(pSrcFrame)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSrcFrame != NULL");
        return OxaResult::InvalidPointer;
    }
    const oxa_int32 width = pSrcFrame->GetWidth();
    const oxa_int32 height = pSrcFrame->GetHeight();
    // An unchanged size must leave the maps alone, since their content is the motion gathered from
    // earlier fields.
    if (width == m_width && height == m_height) return OxaResult::Ok;
    // Forgotten before allocating and set again only at the end. If one allocation fails, the next
    // call sees a different size and rebuilds all four maps instead of using a partial set.
    m_width = 0;
    m_height = 0;
    // A map holds every byte of its output plane's rows, the last 4-byte texel possibly partial.
    OxaImage* planeY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* planeUV = pSrcFrame->GetPlane(OxaPlaneId::PlaneUV);
    // Texels are 4 bytes wide, so a row of 1918 bytes needs 480 of them.
    const oxa_int32 texelsY = PlaneRowWords(planeY);
    const oxa_int32 texelsUV = PlaneRowWords(planeUV);
    const oxa_int32 heightY = planeY->GetHeight();
    const oxa_int32 heightUV = planeUV->GetHeight();
    // The source is a single field, while a map has a row for each output row of both parities,
    // hence the doubled heights: 540 luma rows need 1080 map rows.
    for (int i = 0; i < 2; ++i) {
        const OxaResult luma = NewClearedMap(
            m_lumaMotionMap[i], texelsY, heightY * 2,
            L"GetDevice()->AllocImage( OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, "
            L"OxaMemoryFlags::ReadWrite, texelsY, heightY*2, &m_lumaMotionMap[i] )",
            L"m_lumaMotionMap[i]->Zero()");
        if (luma != OxaResult::Ok) return luma;
        const OxaResult chroma = NewClearedMap(
            m_chromaMotionMap[i], texelsUV, heightUV * 2,
            L"GetDevice()->AllocImage( OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, "
            L"OxaMemoryFlags::ReadWrite, texelsUV, heightUV*2, &m_chromaMotionMap[i] )",
            L"m_chromaMotionMap[i]->Zero()");
        if (chroma != OxaResult::Ok) return chroma;
    }
    m_width = width;
    m_height = height;
    return OxaResult::Ok;
}

OxaResult MotionAdaptiveFilter::NewClearedMap(OxaInterfacePtr<OxaImage>& map, oxa_int32 texels, oxa_int32 rows,
                                              const wchar_t* allocCall, const wchar_t* zeroCall) {
    const wchar_t* const kFacility = m_trace.facility;
    const wchar_t* const kFile = m_trace.file;
    // Drops the old reference first, so the pointer is empty when AllocImage fills it through
    // &map.
    map.Release();
    OXA_CHECKED(allocCall,
                GetDevice()->AllocImage(OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                        OxaMemoryFlags::ReadWrite, texels, rows, &map));
    // The first run reads the map as earlier motion, so a new one has to start at zero and not
    // with whatever the memory held.
    OXA_CHECKED(zeroCall, map->Zero());
    return OxaResult::Ok;
}

// Builds the output around the field of age 1, with its neighbours in time on either side, so the
// result lags the newest field by one. Any missing field fails the call before a unit runs.
OxaResult MotionAdaptiveFilter::ExecuteMethod(OxaPropertyStorage*, OxaCircularBuffer* pHistory, OxaFrame* pDstFrame,
                                              oxa_int32 lastPhase) {
    const wchar_t* const kFacility = m_trace.facility;
    const wchar_t* const kFile = m_trace.file;
    OxaFrame* pPrev = DeintHistoryField(pHistory, 2, kFile, __LINE__, kFacility, L"pPrev != NULL");
    if (!pPrev) return OxaResult::Fail;
    OxaFrame* pCurr = DeintHistoryField(pHistory, 1, kFile, __LINE__, kFacility, L"pCurr != NULL");
    if (!pCurr) return OxaResult::Fail;
    OxaFrame* pNext = DeintHistoryField(pHistory, 0, kFile, __LINE__, kFacility, L"pNext != NULL");
    if (!pNext) return OxaResult::Fail;
    if (!DeintHasNv12Planes(pDstFrame)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pDstFrame != NULL");
        return OxaResult::InvalidPointer;
    }
    // Expects lastPhase to be 0 or 1 and flips it: phase 0 gives isOdd 1, current field on the odd
    // output rows, and phase 1 gives isOdd 0.
    const oxa_int32 isOdd = lastPhase ^ 1;
    OxaImage* prevY = pPrev->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* currY = pCurr->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* nextY = pNext->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* prevUV = pPrev->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* currUV = pCurr->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* nextUV = pNext->GetPlane(OxaPlaneId::PlaneUV);

    MotionAdaptiveUnit* pLuma = LumaUnit();
    if (!pLuma) {
        OxaTraceNull(kFile, __LINE__, kFacility, m_trace.lumaUnit);
        return OxaResult::Fail;
    }
    // Looked up before luma runs, so that a missing chroma unit fails the call while the output
    // and the maps are still untouched.
    MA2ChromaProcessingUnit* pChroma = ExecutionUnit<MA2ChromaProcessingUnit>();
    if (!pChroma) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"ExecutionUnit<MA2ChromaProcessingUnit>()");
        return OxaResult::Fail;
    }
    // Map 0 is passed as the motion to read and update, map 1 as the temporary one. The roles do
    // not swap between calls, so map 0 must hold the new motion when the unit returns.
    const MotionAdaptivePlanes luma{pDstFrame->GetPlane(OxaPlaneId::PlaneY), prevY, currY, nextY,
                                    m_lumaMotionMap[0].Get(), m_lumaMotionMap[1].Get()};
    const MotionAdaptivePlanes chroma{pDstFrame->GetPlane(OxaPlaneId::PlaneUV), prevUV, currUV, nextUV,
                                      m_chromaMotionMap[0].Get(), m_chromaMotionMap[1].Get()};
    // One call makes both planes. The luma unit decides whether chroma joins its launch or runs
    // afterwards.
    OXA_CHECKED(m_trace.lumaCall, pLuma->ExecuteFrame(luma, pChroma, chroma, isOdd));
    // The units fill only pairs of rows, so an odd chroma height leaves a row over: with 269 field
    // rows, 538 output rows are made and a 539th is not. The count passed here is where the made
    // rows end.
    OXA_RETURN_IF_FAILED(DeintRepeatLastRow(pDstFrame->GetPlane(OxaPlaneId::PlaneUV), 2 * currUV->GetHeight()));
    return OxaResult::Ok;
}

}  // namespace oxa
