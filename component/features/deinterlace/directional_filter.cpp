/*
 * Turns one field of a five-field history into a full output frame by running detection, spatial
 * and temporal passes in a fixed order on the CL or CPU units registered here.
 * InitAlgorithmResources records the field size, and ExecuteMethod allocates the working stores
 * later, once the output pitch is known. The pull-down record and the difference maps carry
 * results from one output to the next, so they outlive a call and are dropped only when the size
 * or output pitch changes or the filter is reset.
 */
#include "features/deinterlace/directional_filter.h"

#include "features/deinterlace/deinterlace_support.h"
#include "features/deinterlace/directional_units.h"
#include "oxa/device.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"DirectionalFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/directionalfilter";
}  // namespace

// Each unit name is registered once for CL and once for CPU. ExecuteMethod asks for a unit by its
// base type alone, so its code is the same for both.
OxaResult DirectionalFilter::DeclareProperties() {
    RegisterExecutionUnit(PullDownDetectUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<PullDownDetectCL>);
    RegisterExecutionUnit(SpatialProcessingUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<SpatialProcessingCL>);
    RegisterExecutionUnit(TemporalProcessingUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<TemporalProcessingCL>);
    RegisterExecutionUnit(TemporalChromaProcessingUnit::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<TemporalChromaProcessingCL>);
    RegisterExecutionUnit(PullDownDetectUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<PullDownDetectCPU>);
    RegisterExecutionUnit(SpatialProcessingUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<SpatialProcessingCPU>);
    RegisterExecutionUnit(TemporalProcessingUnit::UnitName(), L"CPU",
                          &OxaCreateExecutionUnit<TemporalProcessingCPU>);
    RegisterExecutionUnit(TemporalChromaProcessingUnit::UnitName(), L"CPU",
                          &OxaCreateExecutionUnit<TemporalChromaProcessingCPU>);
    return OxaResult::Ok;
}

void DirectionalFilter::ReleaseResources() {
    m_pullDown.Release();
    m_spatial.Release();
    for (int i = 0; i < 2; ++i) {
        m_motionMap[i].Release();
        m_diffMap[i][0].Release();
        m_diffMap[i][1].Release();
    }
    // With no pitch on record, the next AllocateResources cannot take its early return and hand
    // out released stores.
    m_pitchOut = -1;
}

OxaResult DirectionalFilter::Reset() {
    // Zero also restarts the warm-up, which ExecuteMethod derives from this count.
    m_fieldCount = 0;
    m_widthY = -1;
    m_heightY = -1;
    m_pitchY = -1;
    ReleaseResources();
    return OxaResult::Ok;
}

OxaResult DirectionalFilter::InitAlgorithmResources(OxaFrame* pSrcFrame, OxaDevice*) {
    if (!DeintHasNv12Planes(pSrcFrame)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSrcFrame != NULL");
        return OxaResult::InvalidPointer;
    }
    OxaImage* planeY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    const oxa_int32 widthY = planeY->GetWidth();
    const oxa_int32 heightY = planeY->GetHeight();
    const oxa_int32 pitchY = planeY->GetPitch();
    // The common case: an unchanged field keeps the stores and the state gathered in them. A new
    // pitch alone is enough to start again.
    if (widthY == m_widthY && heightY == m_heightY && pitchY == m_pitchY) return OxaResult::Ok;
    Reset();
    m_widthY = widthY;
    m_heightY = heightY;
    m_pitchY = pitchY;
    return OxaResult::Ok;
}

OxaResult DirectionalFilter::AllocateResources(oxa_int32 heightY, oxa_int32 pitchOut) {
    // Only the pitch is compared. A new field height reaches this point through Reset, which has
    // already set m_pitchOut to -1.
    if (pitchOut == m_pitchOut) return OxaResult::Ok;
    ReleaseResources();
    OxaDevice* pDevice = GetDevice();
    OXA_CHECKED(L"pDevice->AllocBuffer( OxaMemoryFlags::ReadWrite, 8 * sizeof(oxa_int32), &m_pullDown)",
                pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, 8 * sizeof(oxa_int32), &m_pullDown));
    OXA_CHECKED(L"m_pullDown->Zero()", m_pullDown->Zero());
    // Two code rows for each missing row i: row 2i holds the chosen angle codes and row 2i + 1 the
    // alternatives that dir_temporal may fall back on.
    OXA_CHECKED(L"pDevice->AllocImage( OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, "
                L"OxaMemoryFlags::None, pitchOut, heightY * 2, &m_spatial )",
                pDevice->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                    OxaMemoryFlags::None, pitchOut, heightY * 2, &m_spatial));
    for (int i = 0; i < 2; ++i) {
        // One byte for every four output bytes, rounded up: a pitch of 1922 gives 1925 / 4 = 481
        // bytes a row. A motion code 2 * F + P needs two bits, so four fit in a byte.
        OXA_CHECKED(L"pDevice->AllocBuffer( OxaMemoryFlags::ReadWrite, heightY * OxaDivUp(pitchOut, 4) * "
                    L"sizeof(oxa_uint8), &m_motionMap[i])",
                    pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite,
                                         static_cast<qor_size>(heightY) * ((pitchOut + 3) / 4), &m_motionMap[i]));
        for (int j = 0; j < 2; ++j) {
            OXA_CHECKED(L"pDevice->AllocImage( OxaChannelOrder::R, OxaChannelType::UnsignedInt8, "
                        L"OxaTilingMode::Linear, OxaMemoryFlags::None, pitchOut, heightY, &m_diffMap[i][j] )",
                        pDevice->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                            OxaMemoryFlags::None, pitchOut, heightY, &m_diffMap[i][j]));
            // The first output of each parity reads a past map that no earlier field has filled,
            // so it must find zero differences there.
            OXA_CHECKED(L"m_diffMap[i][j]->Zero()", m_diffMap[i][j]->Zero());
        }
    }
    // Recorded only after every allocation succeeded; if one fails, the value stays -1 and the
    // next call starts over.
    m_pitchOut = pitchOut;
    return OxaResult::Ok;
}

OxaResult DirectionalFilter::ExecuteMethod(OxaPropertyStorage*, OxaCircularBuffer* pHistory, OxaFrame* pDstFrame,
                                           oxa_int32 lastPhase) {
    // Age 4 is the oldest field and age 0 the newest, so the output runs two fields behind the
    // input. Until five fields are present, the call fails here.
    OxaFrame* pPrev2 = DeintHistoryField(pHistory, 4, kFile, __LINE__, kFacility, L"pPrev2 != NULL");
    if (!pPrev2) return OxaResult::Fail;
    OxaFrame* pPrev = DeintHistoryField(pHistory, 3, kFile, __LINE__, kFacility, L"pPrev != NULL");
    if (!pPrev) return OxaResult::Fail;
    OxaFrame* pCurr = DeintHistoryField(pHistory, 2, kFile, __LINE__, kFacility, L"pCurr != NULL");
    if (!pCurr) return OxaResult::Fail;
    OxaFrame* pNext = DeintHistoryField(pHistory, 1, kFile, __LINE__, kFacility, L"pNext != NULL");
    if (!pNext) return OxaResult::Fail;
    OxaFrame* pNext2 = DeintHistoryField(pHistory, 0, kFile, __LINE__, kFacility, L"pNext2 != NULL");
    if (!pNext2) return OxaResult::Fail;
    if (!DeintHasNv12Planes(pDstFrame)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pDstFrame != NULL");
        return OxaResult::InvalidPointer;
    }
    // After a size change the older fields are dropped: the history starts
    // again from the newest field, and this entry gives no frame.
    for (OxaFrame* field : {pPrev2, pPrev, pCurr, pNext}) {
        OxaImage* y = field->GetPlane(OxaPlaneId::PlaneY);
        if (y->GetWidth() == m_widthY && y->GetHeight() == m_heightY) continue;
        // Fetched before Clear, which empties the history it comes from.
        const OxaInterfacePtr<OxaInterface> newest(pHistory->Get(0));
        pHistory->Clear();
        pHistory->Push(newest.Get());
        return OxaResult::Fail;
    }
    OxaImage* currY = pCurr->GetPlane(OxaPlaneId::PlaneY);
    OXA_RETURN_IF_FAILED(AllocateResources(m_heightY, pDstFrame->GetPlane(OxaPlaneId::PlaneY)->GetPitch()));
    OxaImage* prevY = pPrev->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* prev2Y = pPrev2->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* nextY = pNext->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* next2Y = pNext2->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* currUV = pCurr->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* prevUV = pPrev->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* nextUV = pNext->GetPlane(OxaPlaneId::PlaneUV);
    // Must be 0 or 1, since it indexes the motion and difference maps and fills bit 0 of the
    // packed argument to TemporalFrame.
    const oxa_int32 top0bot1 = lastPhase;
    // For counts 0 to 4, type 4 makes dir_pulldown_state return 4. In dir_temporal, that leaves
    // pixels with lum above 48 purely spatial, while darker ones still use both neighbouring
    // fields. From count 5 on, the detected state decides.
    const oxa_int32 pullDownType = m_fieldCount < 5 ? 4 : 0;

    PullDownDetectUnit* pPullDown = ExecutionUnit<PullDownDetectUnit>();
    SpatialProcessingUnit* pSpatial = ExecutionUnit<SpatialProcessingUnit>();
    TemporalProcessingUnit* pTemporal = ExecutionUnit<TemporalProcessingUnit>();
    TemporalChromaProcessingUnit* pChroma = ExecutionUnit<TemporalChromaProcessingUnit>();
    // All four units are checked before any pass runs, so a missing one leaves the output and the
    // carried state untouched.
    if (!pPullDown || !pSpatial || !pTemporal || !pChroma) {
        OxaTraceNull(kFile, __LINE__, kFacility, !pPullDown ? L"ExecutionUnit<PullDownDetectUnit>()"
                                                 : !pSpatial ? L"ExecutionUnit<SpatialProcessingUnit>()"
                                                 : !pTemporal ? L"ExecutionUnit<TemporalProcessingUnit>()"
                                                              : L"ExecutionUnit<TemporalChromaProcessingUnit>()");
        return OxaResult::Fail;
    }
    // Compares fields of ages 2 and 0, which share a parity. It comes first because the temporal
    // pass takes m_pullDown.
    OXA_CHECKED(L"ExecutionUnit<PullDownDetectUnit>()->PullDownDetect( m_pullDown.Get(), currY, next2Y, top0bot1)",
                pPullDown->PullDownDetect( m_pullDown.Get(), currY, next2Y, top0bot1));
    OXA_CHECKED(L"ExecutionUnit<SpatialProcessingUnit>()->SpatialProcessing( pDstFrame->GetPlane( OxaPlaneId::PlaneY ), m_spatial.Get(), currY, top0bot1)",
                pSpatial->SpatialProcessing( pDstFrame->GetPlane( OxaPlaneId::PlaneY ), m_spatial.Get(), currY, top0bot1));
    // The two map sets swap roles every second output, so each parity finds as its past what it
    // stored as future one round earlier. Count 0 uses past 0 and future 1; count 2, of the same
    // parity, uses past 1 and future 0. This relies on the phases alternating.
    const oxa_uint32 pastDiffIndex = (m_fieldCount / 2) % 2;
    const oxa_uint32 futureDiffIndex = 1 - pastDiffIndex;
    // Chroma shares the motion map of the luma pass: in dir_chroma, code 3 averages next and prev,
    // 2 takes next, 1 takes prev and 0 averages the rows above and below.
    const DirChromaPlanes chroma{pDstFrame->GetPlane(OxaPlaneId::PlaneUV), m_motionMap[top0bot1].Get(), currUV,
                                 prevUV, nextUV};
    // The chroma unit and its planes are handed over here, so this one call covers both planes.
    // The last number packs parity and type: bottom parity in warm-up gives 1 | (4 << 1) = 9.
    OXA_CHECKED(L"ExecutionUnit<TemporalProcessingUnit>()->TemporalFrame( pDstFrame->GetPlane( OxaPlaneId::PlaneY ), m_spatial.Get(), m_motionMap[top0bot1].Get(), m_diffMap[pastDiffIndex][top0bot1].Get(), m_diffMap[futureDiffIndex][top0bot1].Get(), m_pullDown.Get(), currY, prevY, prev2Y, nextY, next2Y, top0bot1|(pullDownType<<1), ExecutionUnit<TemporalChromaProcessingUnit>(), chroma)",
                pTemporal->TemporalFrame( pDstFrame->GetPlane( OxaPlaneId::PlaneY ), m_spatial.Get(), m_motionMap[top0bot1].Get(), m_diffMap[pastDiffIndex][top0bot1].Get(), m_diffMap[futureDiffIndex][top0bot1].Get(), m_pullDown.Get(), currY, prevY, prev2Y, nextY, next2Y, top0bot1|(pullDownType<<1), pChroma, chroma));
    // The frame has two rows for each field row, so 270 chroma field rows give 540.
    OXA_RETURN_IF_FAILED(DeintRepeatLastRow(pDstFrame->GetPlane(OxaPlaneId::PlaneUV), 2 * currUV->GetHeight()));
    // Counted only on success, so a failed call neither shortens the warm-up nor swaps the
    // difference maps.
    ++m_fieldCount;
    return OxaResult::Ok;
}

}  // namespace oxa
