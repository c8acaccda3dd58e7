/*
 * Removes false contours from NV12 frames with buffers that persist between frames. Process reads
 * the properties, prepares the buffers, analyses the luma histogram, detects into the Y and UV
 * maps and finally removes from each enabled plane. The slider buffer links the luma steps, while
 * chroma removal takes the property value directly. The maps follow the frame geometry; histogram
 * and history outlive a size change and are dropped by Reset.
 */
#include "features/falsecontours/false_contours_filter.h"

#include "features/falsecontours/fcr_checks.h"
#include "features/falsecontours/fcr_dither.h"
#include "features/falsecontours/fcr_units.h"
#include "features/shared/nv12_meta.h"
#include "features/shared/released_on_failure.h"
#include "features/shared/source_apart.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"FalseContoursRemovalFilter";
const wchar_t kFile[] =
    L"impl/components/VideoProcessor/features/compressionartifactsremoval/falsecontoursremovalfilter";
const wchar_t PropertySliderValue[] = L"FalseContoursRemovalStrength";
const wchar_t PropertyUseY[] = L"UseY";
const wchar_t PropertyUseUV[] = L"UseUV";

// Default, minimum and maximum share the one deduced type T, so callers spell out oxa_int32{...}
// to get a variant that matches the declared property type.
template <class T>
OxaPropertyInfo Info(const wchar_t* name, const wchar_t* description, OxaVariantType type, T def, T lo, T hi) {
    return OxaPropertyInfo{name, description, type, OxaVariant(def), OxaVariant(lo), OxaVariant(hi), 0, nullptr};
}

// The unit; when it is missing, null with text traced in the null-result form.
template <class T>
T* Traced(T* unit, const wchar_t* text) {
    // The pointer is returned unchanged, so the caller must still test it before use.
    if (!unit) OxaTraceNull(kFile, __LINE__, kFacility, text);
    return unit;
}

}  // namespace

OxaResult FalseContoursRemovalFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kNv12InPlaceInput, kFile, kFacility);
}

OxaResult FalseContoursRemovalFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidPointer;
    }
    // Locals are used here so that negotiation leaves m_useY and m_useUV as the last ReadParams
    // set them.
    bool useY = true, useUV = true;
    OXA_CHECKED(L"GetProperty(PropertyUseY, &useY)", GetProperty(PropertyUseY, &useY));
    OXA_CHECKED(L"GetProperty(PropertyUseUV, &useUV)", GetProperty(PropertyUseUV, &useUV));
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = OxaFrameType::Progressive;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    // A switched-off plane is left out of the output set: UseUV = false leaves the Y bit alone,
    // and both off gives None. Process demands destination planes by the same two switches.
    pOutMeta->planes = (useY ? OxaPlaneBit(OxaPlaneId::PlaneY) : OxaPlanesSet::None) |
                       (useUV ? OxaPlaneBit(OxaPlaneId::PlaneUV) : OxaPlanesSet::None);
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

// Null pointers make InitResource allocate again and zero the histogram and history, so verdicts
// from earlier frames are forgotten. A cached pitch of 0 cannot match a later frame, because
// InitResource refuses pitches of 0 or less.
OxaResult FalseContoursRemovalFilter::Reset() {
    m_pUVMap.Release();
    m_pYMap.Release();
    m_pDitheringMatrix.Release();
    m_sliderBuffer.Release();
    m_histogram.Release();
    m_history.Release();
    m_cachedPitch = 0;
    return OxaResult::Ok;
}

OxaResult FalseContoursRemovalFilter::DeclareProperties() {
    const OxaPropertyInfo infos[] = {
        Info(PropertySliderValue, L"False Contours Removal Strength", OxaVariantType::Int32, oxa_int32{50},
             oxa_int32{0}, oxa_int32{100}),
        Info(PropertyUseY, L"Process luminance", OxaVariantType::Bool, true, false, true),
        Info(PropertyUseUV, L"Process chrominance", OxaVariantType::Bool, true, false, true)};
    for (const OxaPropertyInfo& info : infos) AddPropertyInfo(&info);
    // Each unit is registered twice under one name, for CL and for CPU; the steps below ask for
    // the interface and do not depend on which one they get.
    RegisterExecutionUnit(FCRDetectUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<FCRDetectUnitCL>);
    RegisterExecutionUnit(FCRDetectUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<FCRDetectUnitCPU>);
    RegisterExecutionUnit(FCRRemoveUVUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<FCRRemoveUVUnitCL>);
    RegisterExecutionUnit(FCRRemoveUVUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<FCRRemoveUVUnitCPU>);
    RegisterExecutionUnit(FCRRemoveYUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<FCRRemoveYUnitCL>);
    RegisterExecutionUnit(FCRRemoveYUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<FCRRemoveYUnitCPU>);
    RegisterExecutionUnit(FCRAnalyzeHistogramYUnit::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<FCRAnalyzeHistogramYUnitCL>);
    RegisterExecutionUnit(FCRAnalyzeHistogramYUnit::UnitName(), L"CPU",
                          &OxaCreateExecutionUnit<FCRAnalyzeHistogramYUnitCPU>);
    return OxaResult::Ok;
}

// Process calls this for each frame, so a changed property takes effect with the next frame. The
// later steps read the members and do not query the properties again.
OxaResult FalseContoursRemovalFilter::ReadParams() {
    OXA_CHECKED(L"GetProperty(PropertySliderValue, &m_sliderValue)",
                GetProperty(PropertySliderValue, &m_sliderValue));
    OXA_CHECKED(L"GetProperty(PropertyUseY, &m_useY)", GetProperty(PropertyUseY, &m_useY));
    OXA_CHECKED(L"GetProperty(PropertyUseUV, &m_useUV)", GetProperty(PropertyUseUV, &m_useUV));
    return OxaResult::Ok;
}

OxaResult FalseContoursRemovalFilter::InitResource(OxaFrame* pSrcFrame) {
    OxaImage* planeY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    // The pitch is tested here because it is the divisor for the row count below.
    if (!planeY || planeY->GetPitch() <= 0) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSrcFrame->GetPlane(OxaPlaneId::PlaneY) != 0");
        return OxaResult::InvalidPointer;
    }
    const oxa_int32 pitch = planeY->GetPitch();
    // The rows come from the slice pitch and not from the height, so a change in the plane's
    // memory layout is noticed even when the picture size stays the same.
    const oxa_uint32 rows = static_cast<oxa_uint32>(planeY->GetSlicePitch() / pitch);
    const oxa_int32 width = planeY->GetWidth(), height = planeY->GetHeight();
    const qor_size mapPitch = static_cast<qor_size>(FcrMapPitch(width));
    // One map row covers four picture rows, rounded up. For 1920 x 1080 the pitch is 2048 and
    // there are 270 rows, so 552960 bytes; the chroma map has 135 rows and 276480 bytes. Halving
    // the luma size would not do for every height: at height 4 both maps need one whole row.
    const qor_size mapSize = static_cast<qor_size>((height + 3) / 4) * mapPitch;
    // One chroma map row per four UV rows, rounded up.
    const qor_size uvMapSize = static_cast<qor_size>((height / 2 + 3) / 4) * mapPitch;
    // The null tests matter as much as the geometry: they catch the state after Reset and after an
    // earlier call that failed partway.
    if (pitch != m_cachedPitch || rows != m_cachedRows || width != m_cachedWidth || height != m_cachedHeight ||
        m_pYMap.IsNull() || m_pUVMap.IsNull() || m_pDitheringMatrix.IsNull()) {
        // The cached values are stored before the allocations. If one of those fails, its pointer
        // is still null, so the next frame enters this block again despite the matching geometry.
        m_cachedPitch = pitch;
        m_cachedRows = rows;
        m_cachedWidth = width;
        m_cachedHeight = height;
        m_pYMap.Release();
        m_pDitheringMatrix.Release();
        m_pUVMap.Release();
        OXA_CHECKED(L"GetDevice()->AllocBuffer( OxaMemoryFlags::HostNoAccess, mapSize, &m_pYMap)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, mapSize, &m_pYMap));
        OXA_CHECKED(L"GetDevice()->AllocBuffer( OxaMemoryFlags::HostNoAccess, fcr::DitheringSize * "
                    L"fcr::DitheringSize * sizeof(oxa_float), &m_pDitheringMatrix)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(fcr::NoiseDithering16R),
                                             &m_pDitheringMatrix));
        // The pointer goes to ReleasedOnFailure together with the copy's result: a matrix left
        // non-null without its contents would pass the null test on the next frame and be used. As
        // the copy is non-blocking, the host array has to stay valid until it is done.
        OXA_CHECKED(L"m_pDitheringMatrix.Get()->CopyFromHost( OxaSync::NonBlocking, fcr::DitheringSize * "
                    L"fcr::DitheringSize * sizeof(oxa_float), fcr::NoiseDithering16R)",
                    ReleasedOnFailure(m_pDitheringMatrix,
                                      m_pDitheringMatrix->CopyFromHost(OxaSync::NonBlocking,
                                                                       sizeof(fcr::NoiseDithering16R),
                                                                       fcr::NoiseDithering16R)));
        OXA_CHECKED(L"GetDevice()->AllocBuffer( OxaMemoryFlags::HostNoAccess, mapSize / 2, &m_pUVMap)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, uvMapSize, &m_pUVMap));
    }
    // Histogram, slider buffer and history do not depend on the frame size, so they are created
    // once and survive a resize. The histogram holds 256 bins and one further count.
    if (m_histogram.IsNull()) {
        OXA_CHECKED(L"GetDevice()->AllocBuffer( OxaMemoryFlags::HostNoAccess, 257*sizeof(oxa_uint), &m_histogram)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, 257 * sizeof(oxa_uint32), &m_histogram));
        OXA_CHECKED(L"m_histogram.Get()->Zero()", ReleasedOnFailure(m_histogram, m_histogram->Zero()));
    }
    // This buffer is not zeroed: Process hands it to the analysis before luma detection and
    // removal use it, and chroma detection does not require it.
    if (m_sliderBuffer.IsNull())
        OXA_CHECKED(L"GetDevice()->AllocBuffer( OxaMemoryFlags::HostNoAccess, sizeof(oxa_int), &m_sliderBuffer)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_int32), &m_sliderBuffer));
    // The history must start at zero, or stray bits would count as verdicts of frames that were
    // never analysed.
    if (m_history.IsNull()) {
        OXA_CHECKED(L"GetDevice()->AllocBuffer( OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint), &m_history)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint32), &m_history));
        OXA_CHECKED(L"m_history.Get()->Zero()", ReleasedOnFailure(m_history, m_history->Zero()));
    }
    return OxaResult::Ok;
}

// Takes the strength from m_sliderValue and passes the slider buffer along with the histogram and
// history, so it has to run before Detect and RemoveY, which are given that buffer in place of the
// property value.
OxaResult FalseContoursRemovalFilter::AnalyzeY(OxaImage* pPlaneY) {
    FCRAnalyzeHistogramYUnit* analyze =
        Traced(ExecutionUnit<FCRAnalyzeHistogramYUnit>(), L"ExecutionUnit<FCRAnalyzeHistogramYUnit>()");
    if (!analyze) return OxaResult::Fail;
    OXA_CHECKED(L"ExecutionUnit<FCRAnalyzeHistogramYUnit>()->FCRAnalyzeHistogramY( pPlaneY, m_histogram.Get(), "
                L"m_sliderValue, m_sliderBuffer.Get(), m_history.Get())",
                analyze->FCRAnalyzeHistogramY(pPlaneY, m_histogram.Get(), m_sliderValue, m_sliderBuffer.Get(),
                                              m_history.Get()));
    return OxaResult::Ok;
}

// Both planes go into one call, and a null plane or copy is passed on as null. Widths are in
// bytes: a luma width of 7 gives a UV width of 6, which is three pairs.
OxaResult FalseContoursRemovalFilter::Detect(OxaImage* pPlaneY, OxaImage* pPlaneUV, int width, int height,
                                             int mapPitch, OxaImage* pCopyY, OxaImage* pCopyUV) {
    FCRDetectUnit* detect = Traced(ExecutionUnit<FCRDetectUnit>(), L"ExecutionUnit<FCRDetectUnit>()");
    if (!detect) return OxaResult::Fail;
    // The UV row holds width / 2 pairs: an odd width's last column has none.
    OXA_CHECKED(L"ExecutionUnit<FCRDetectUnit>()->FCRDetect( pPlaneY, m_pYMap.Get(), width, height, "
                L"m_sliderBuffer.Get(), pPlaneUV, m_pUVMap.Get(), width & ~1, height / 2, mapPitch, pCopyY, pCopyUV)",
                detect->FCRDetect(pPlaneY, m_pYMap.Get(), width, height, m_sliderBuffer.Get(), pPlaneUV,
                                  m_pUVMap.Get(), width & ~1, height / 2, mapPitch, pCopyY, pCopyUV));
    return OxaResult::Ok;
}

// The region passed starts at 0, 0 and spans the whole plane, with no destination offset. Rows are
// placed by the destination's own pitch, which may differ from the source's.
OxaResult FalseContoursRemovalFilter::RemoveY(OxaImage* pPlaneY, OxaImage* pDstY, int width, int height,
                                              int mapPitch) {
    FCRRemoveYUnit* remove = Traced(ExecutionUnit<FCRRemoveYUnit>(), L"ExecutionUnit<FCRRemoveYUnit>()");
    if (!remove) return OxaResult::Fail;
    const int dstPitch = pDstY->GetPitch();
    OXA_CHECKED(L"ExecutionUnit<FCRRemoveYUnit>()->FCRRemoveY( pPlaneY.Get(), m_pYMap.Get(), "
                L"pDstFrame->GetPlane(OxaPlaneId::PlaneY), m_pDitheringMatrix.Get(), width, height, mapPitch, "
                L"m_sliderBuffer.Get(), 0, 0, width, height, 0, dstPitch, 0)",
                remove->FCRRemoveY(pPlaneY, m_pYMap.Get(), pDstY, m_pDitheringMatrix.Get(), width, height, mapPitch,
                                   m_sliderBuffer.Get(), 0, 0, width, height, 0, dstPitch, 0));
    return OxaResult::Ok;
}

// Strength comes from m_sliderValue and not from the slider buffer, so a reduction found by the
// luma analysis does not weaken the chroma removal.
OxaResult FalseContoursRemovalFilter::RemoveUV(OxaImage* pPlaneUV, OxaImage* pDstUV, int width, int height,
                                               int mapPitch) {
    FCRRemoveUVUnit* remove = Traced(ExecutionUnit<FCRRemoveUVUnit>(), L"ExecutionUnit<FCRRemoveUVUnit>()");
    if (!remove) return OxaResult::Fail;
    const int dstPitch = pDstUV->GetPitch();
    OXA_CHECKED(L"ExecutionUnit<FCRRemoveUVUnit>()->FCRRemoveUV( pPlaneUV.Get(), m_pUVMap.Get(), "
                L"pDstFrame->GetPlane(OxaPlaneId::PlaneUV), m_pDitheringMatrix.Get(), width, height / 2, mapPitch, "
                L"m_sliderValue, 0, 0, width, height, 0, dstPitch, 0)",
                remove->FCRRemoveUV(pPlaneUV, m_pUVMap.Get(), pDstUV, m_pDitheringMatrix.Get(), width, height / 2,
                                    mapPitch, m_sliderValue, 0, 0, width, height, 0, dstPitch, 0));
    return OxaResult::Ok;
}

OxaResult FalseContoursRemovalFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pContext || !pSrcFrame || !pDstFrame) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pContext != 0 && pSrcFrame != 0 && pDstFrame != 0");
        return OxaResult::InvalidPointer;
    }
    OXA_RETURN_IF_FAILED(ReadParams());
    // InitResource also proves that the source has a Y plane, which is why sourceY is used below
    // without a null test of its own.
    OXA_RETURN_IF_FAILED(InitResource(pSrcFrame));
    OxaImage* sourceY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* sourceUV = pSrcFrame->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* dstY = pDstFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* dstUV = pDstFrame->GetPlane(OxaPlaneId::PlaneUV);
    // The source's UV plane is required even when UseUV is off, whereas a destination plane is
    // needed only if its switch is on.
    if (!sourceUV || (m_useY && !dstY) || (m_useUV && !dstUV)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pPlaneUV != 0 && the destination's planes != 0");
        return OxaResult::InvalidPointer;
    }
    const int width = sourceY->GetWidth(), height = sourceY->GetHeight();
    const int mapPitch = FcrMapPitch(width);
    // In place, the removal reads a pooled copy of the source, which the detection makes as it
    // reads the planes.
    OxaInterfacePtr<OxaImage> copyY, copyUV;
    // The copies stay null for a switched-off plane, and a null copy later means that removal can
    // read the source directly.
    if (m_useY)
        OXA_CHECKED(L"SpareApartFrom( GetDevice(), sourceY, dstY, copyY )",
                    SpareApartFrom(GetDevice(), sourceY, dstY, copyY));
    if (m_useUV)
        OXA_CHECKED(L"SpareApartFrom( GetDevice(), sourceUV, dstUV, copyUV )",
                    SpareApartFrom(GetDevice(), sourceUV, dstUV, copyUV));
    // From here a null plane stands for a switched-off one; Detect relies on this to leave it out.
    OxaImage* planeY = m_useY ? sourceY : nullptr;
    OxaImage* planeUV = m_useUV ? sourceUV : nullptr;
    // Analysis must precede detection because both work with the slider buffer. With both switches
    // off, nothing below runs and the call succeeds without writing a plane.
    if (m_useY) OXA_RETURN_IF_FAILED(AnalyzeY(planeY));
    if (m_useY || m_useUV)
        OXA_RETURN_IF_FAILED(Detect(planeY, planeUV, width, height, mapPitch, copyY.Get(), copyUV.Get()));
    // Removal can read the copy only after Detect has filled it. Reading the source in place would
    // mix pixels already smoothed into the input of later ones.
    if (m_useY) OXA_RETURN_IF_FAILED(RemoveY(copyY.IsNull() ? planeY : copyY.Get(), dstY, width, height, mapPitch));
    // The UV row holds width / 2 pairs: an odd width's last column has none.
    if (m_useUV)
        OXA_RETURN_IF_FAILED(
            RemoveUV(copyUV.IsNull() ? planeUV : copyUV.Get(), dstUV, width & ~1, height, mapPitch));
    return OxaResult::Ok;
}

}  // namespace oxa
