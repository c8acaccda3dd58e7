/*
 * Runs a four-stage deblocking chain on an NV12 frame, always working on the destination planes.
 * Process brings the source into the destination, sizes the per-block maps, then has one unit
 * detect block edges, one refine the weights and two smooth the edges. The stages communicate only
 * through the six map buffers, which stay allocated between frames and are rebuilt when the block
 * dimensions change. DeclareProperties has to run first, since it registers the units and the
 * strength setting that Process looks up.
 */
#include "features/deblocking/deblocking_filter.h"

#include "features/deblocking/deblocking_units.h"
#include "features/shared/nv12_meta.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"DeblockingFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/deblockingfilter";

// Describes an integer setting. Default and limits are wrapped as Int32 variants, matching the
// declared type and the oxa_int32 that Process reads the strength into.
OxaPropertyInfo Setting(const wchar_t* name, const wchar_t* description, oxa_int32 defaultValue, oxa_int32 minimum,
                        oxa_int32 maximum) {
    return OxaPropertyInfo{name, description, OxaVariantType::Int32, OxaVariant(defaultValue), OxaVariant(minimum),
                           OxaVariant(maximum), 1, nullptr};
}

// The unit of type T, or null traced.
template <class T>
T* UnitOrTrace(T* unit, const wchar_t* expression) {
    // The line traced is the one in this helper, so expression is what identifies the unit that
    // could not be obtained.
    if (!unit) OxaTraceNull(kFile, __LINE__, kFacility, expression);
    return unit;
}

}  // namespace

// The accepted formats come from the shared in-place NV12 table; only the trace names are this
// filter's own.
OxaResult DeblockingFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kNv12InPlaceInput, kFile, kFacility);
}

OxaResult DeblockingFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    return NegotiateNv12Output(pInMeta, pOutMeta, kNv12InPlaceOutput, kFile, kFacility);
}

// Clearing m_blockMap belongs with releasing the buffers. If the old size stayed, PrepareMaps
// would return early for the next frame of that size and Process would hand null maps to the
// units. m_strength needs no reset because every processed frame reads it again.
OxaResult DeblockingFilter::Reset() {
    m_pclFlagV.Release();
    m_pclFlagH.Release();
    m_pclWeightsV.Release();
    m_pclWeightsH.Release();
    m_pclWeightsVPass2.Release();
    m_pclWeightsHPass2.Release();
    m_blockMap = {0, 0};
    return OxaResult::Ok;
}

OxaResult DeblockingFilter::DeclareProperties() {
    const OxaPropertyInfo settings[] = {Setting(PropertyDrawBlockMap, L"Draw Block Map", 0, 0, 1),
                                        Setting(PropertyStrength, L"Deblocking Strength", 50, 1, 100)};
    for (const OxaPropertyInfo& info : settings) AddPropertyInfo(&info);
    // Each stage is registered twice under one unit name, as CL and as CPU, and Process asks for
    // it by interface type without knowing which one it gets. A new stage needs its registrations
    // here, or its lookup in Process fails.
    RegisterExecutionUnit(DeblockingDetectBlocks::UnitName(), L"CL", &OxaCreateExecutionUnit<DeblockingDetectBlocksCL>);
    RegisterExecutionUnit(DeblockingDetectBlocks::UnitName(), L"CPU",
                          &OxaCreateExecutionUnit<DeblockingDetectBlocksCPU>);
    RegisterExecutionUnit(DeblockingProcessWeightMap::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<DeblockingProcessWeightMapCL>);
    RegisterExecutionUnit(DeblockingProcessWeightMap::UnitName(), L"CPU",
                          &OxaCreateExecutionUnit<DeblockingProcessWeightMapCPU>);
    RegisterExecutionUnit(DeblockingVerticalEdgesRemoval::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<DeblockingVerticalEdgesRemovalCL>);
    RegisterExecutionUnit(DeblockingVerticalEdgesRemoval::UnitName(), L"CPU",
                          &OxaCreateExecutionUnit<DeblockingVerticalEdgesRemovalCPU>);
    RegisterExecutionUnit(DeblockingHorizontalEdgesRemoval::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<DeblockingHorizontalEdgesRemovalCL>);
    RegisterExecutionUnit(DeblockingHorizontalEdgesRemoval::UnitName(), L"CPU",
                          &OxaCreateExecutionUnit<DeblockingHorizontalEdgesRemovalCPU>);
    return OxaResult::Ok;
}

// Compares width and height rather than the block count, because 240 x 135 and 135 x 240 need
// equally large buffers but lay out their rows differently. An unchanged size keeps the buffers
// and their contents.
OxaResult DeblockingFilter::PrepareMaps(DeblockingBlockMap map) {
    if (map.width == m_blockMap.width && map.height == m_blockMap.height) return OxaResult::Ok;
    // Pooled buffers may hold another frame's entries: every map starts at zero.
    Reset();
    // Every map holds one four-byte entry per block, so 32,400 blocks take 129,600 bytes in each
    // of the six buffers.
    const qor_size sizeInBytes = 4 * map.Blocks();
    OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclFlagV)",
                GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclFlagV));
    OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclFlagH)",
                GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclFlagH));
    OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclWeightsV)",
                GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclWeightsV));
    OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclWeightsH)",
                GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclWeightsH));
    OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclWeightsVPass2)",
                GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclWeightsVPass2));
    OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclWeightsHPass2)",
                GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeInBytes, &m_pclWeightsHPass2));
    OXA_CHECKED(L"m_pclFlagV->Zero()", m_pclFlagV->Zero());
    OXA_CHECKED(L"m_pclFlagH->Zero()", m_pclFlagH->Zero());
    OXA_CHECKED(L"m_pclWeightsV->Zero()", m_pclWeightsV->Zero());
    OXA_CHECKED(L"m_pclWeightsH->Zero()", m_pclWeightsH->Zero());
    OXA_CHECKED(L"m_pclWeightsVPass2->Zero()", m_pclWeightsVPass2->Zero());
    OXA_CHECKED(L"m_pclWeightsHPass2->Zero()", m_pclWeightsHPass2->Zero());
    // Recorded last, once all maps are allocated and zeroed. A return before this point leaves the
    // 0 x 0 set by Reset, so the next frame tries again instead of using half-built maps.
    m_blockMap = map;
    return OxaResult::Ok;
}

// Stage order is fixed by the data: detection fills the flags and first weights, the weight pass
// turns those into the Pass2 weights, and both removal stages need the flags and the Pass2
// weights.
OxaResult DeblockingFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pContext || !pSrcFrame || !pDstFrame) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pContext != 0 && pSrcFrame != 0 && pDstFrame != 0");
        return OxaResult::InvalidPointer;
    }
    OxaImage* dstY = pDstFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* dstUV = pDstFrame->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* srcY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* srcUV = pSrcFrame->GetPlane(OxaPlaneId::PlaneUV);
    if (!dstY || !dstUV || !srcY || !srcUV) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSrcFrame and pDstFrame hold PlaneY and PlaneUV");
        return OxaResult::InvalidPointer;
    }
    // Planes are compared one by one, so a frame processed in place skips the copy. Afterwards the
    // source is no longer needed and all stages touch only the destination.
    if (srcY != dstY)
        OXA_CHECKED(L"pSrcFrame->GetPlane(OxaPlaneId::PlaneY)->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneY))",
                    srcY->Copy(dstY));
    if (srcUV != dstUV)
        OXA_CHECKED(L"pSrcFrame->GetPlane(OxaPlaneId::PlaneUV)->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneUV))",
                    srcUV->Copy(dstUV));
    const DeblockingBlockMap map = DeblockingBlockMapOf(pDstFrame->GetWidth(), pDstFrame->GetHeight());
    // Checked after the copies, so a frame too small for a single block still arrives complete in
    // the destination.
    if (map.Empty()) return OxaResult::Ok;
    const OxaResult prepared = PrepareMaps(map);
    if (prepared != OxaResult::Ok) return prepared;
    // Read on every frame, so a new strength applies from the next one without rebuilding the
    // maps.
    OXA_CHECKED(L"GetProperty(PropertyStrength, &m_strength)", GetProperty(PropertyStrength, &m_strength));

    // All four units are obtained before the first one runs. If one is missing, the destination
    // still holds the plain, unfiltered picture rather than a partly filtered one.
    auto* detect = UnitOrTrace(ExecutionUnit<DeblockingDetectBlocks>(), L"ExecutionUnit<DeblockingDetectBlocks>()");
    auto* weights =
        UnitOrTrace(ExecutionUnit<DeblockingProcessWeightMap>(), L"ExecutionUnit<DeblockingProcessWeightMap>()");
    auto* vertical = UnitOrTrace(ExecutionUnit<DeblockingVerticalEdgesRemoval>(),
                                 L"ExecutionUnit<DeblockingVerticalEdgesRemoval>()");
    auto* horizontal = UnitOrTrace(ExecutionUnit<DeblockingHorizontalEdgesRemoval>(),
                                   L"ExecutionUnit<DeblockingHorizontalEdgesRemoval>()");
    if (!detect || !weights || !vertical || !horizontal) return OxaResult::Fail;
    // Only luma is passed in: the edges found there also steer the chroma smoothing below. This
    // must precede the removal stages, which overwrite the plane it examines.
    OXA_CHECKED(L"ExecutionUnit<DeblockingDetectBlocks>()->DetectBlocks( pDstFrame->GetPlane(OxaPlaneId::PlaneY), "
                L"m_pclFlagV.Get(), m_pclFlagH.Get(), m_pclWeightsV.Get(), m_pclWeightsH.Get(), m_strength )",
                detect->DetectBlocks(dstY, m_pclFlagV.Get(), m_pclFlagH.Get(), m_pclWeightsV.Get(),
                                     m_pclWeightsH.Get(), m_strength));
    // The results go to separate Pass2 maps, so a block's new weight can be computed from
    // neighbours that still have their first-pass values. Sizes are in whole blocks, not pixels.
    OXA_CHECKED(L"ExecutionUnit<DeblockingProcessWeightMap>()->ProcessWeightMap( m_pclWeightsV.Get(), "
                L"m_pclWeightsH.Get(), m_pclWeightsVPass2.Get(), m_pclWeightsHPass2.Get(), "
                L"pDstFrame->GetWidth()/BlockSize, pDstFrame->GetHeight()/BlockSize)",
                weights->ProcessWeightMap(m_pclWeightsV.Get(), m_pclWeightsH.Get(), m_pclWeightsVPass2.Get(),
                                          m_pclWeightsHPass2.Get(), static_cast<oxa_uint32>(map.width),
                                          static_cast<oxa_uint32>(map.height)));
    // Works in place on both planes, and the horizontal stage then reads its output, so swapping
    // the two would change pixels where edges cross. The flags of both directions date from before
    // either stage.
    OXA_CHECKED(L"ExecutionUnit<DeblockingVerticalEdgesRemoval>()->VerticalEdgesRemoval( "
                L"pDstFrame->GetPlane(OxaPlaneId::PlaneY), pDstFrame->GetPlane(OxaPlaneId::PlaneUV), "
                L"m_pclFlagV.Get(), m_pclWeightsVPass2.Get(), false )",
                vertical->VerticalEdgesRemoval(dstY, dstUV, m_pclFlagV.Get(), m_pclWeightsVPass2.Get(), false));
    OXA_CHECKED(L"ExecutionUnit<DeblockingHorizontalEdgesRemoval>()->HorizontalEdgesRemoval( "
                L"pDstFrame->GetPlane(OxaPlaneId::PlaneY), pDstFrame->GetPlane(OxaPlaneId::PlaneUV), "
                L"m_pclFlagH.Get(), m_pclWeightsHPass2.Get(), false )",
                horizontal->HorizontalEdgesRemoval(dstY, dstUV, m_pclFlagH.Get(), m_pclWeightsHPass2.Get(), false));
    return OxaResult::Ok;
}

}  // namespace oxa
