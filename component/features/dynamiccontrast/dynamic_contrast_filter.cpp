/*
 * Runs dynamic contrast on an NV12 frame in up to four unit calls: count the luma histogram, turn
 * it into a tone table and a chroma gain, map luma through the table, and scale chroma by the
 * gain. The steps pass data through device buffers that the filter owns and keeps between frames,
 * so their order matters. Process reads the properties anew for each frame, limits the region to
 * the plane, and works from source planes kept apart from the destination. The temporal model
 * carries over from frame to frame until Reset, and it counts as started only once a whole frame
 * has succeeded.
 */
#include "features/dynamiccontrast/dynamic_contrast_filter.h"

#include <algorithm>

#include "features/dynamiccontrast/dynamic_contrast_algorithm.h"
#include "features/dynamiccontrast/dynamic_contrast_units.h"
#include "features/shared/nv12_meta.h"
#include "features/shared/source_apart.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"DynamicContrastFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/dynamiccontrastfilter/dynamiccontrastfilter";
// The temporal model: 256 u32 histogram, 256 f32 curve, one f32 gain.
constexpr qor_size kModelStateBytes = 2052;

// Default, minimum and maximum share one deduced type, so the three arguments have to match
// exactly; hence the oxa_int32{0} spelling in the integer rows.
template <class T>
OxaPropertyInfo Info(const wchar_t* name, const wchar_t* description, OxaVariantType type, T def, T lo, T hi,
                     oxa_uint32 runtime) {
    return OxaPropertyInfo{name, description, type, OxaVariant(def), OxaVariant(lo), OxaVariant(hi), runtime, nullptr};
}

// The unit; when it is missing, null with text traced in the null-result form.
template <class T>
T* Traced(T* unit, const wchar_t* text) {
    // __LINE__ is the line of this helper and not of its caller, so the text is what tells which
    // unit was missing.
    if (!unit) OxaTraceNull(kFile, __LINE__, kFacility, text);
    return unit;
}

}  // namespace

DynamicContrastFilter::~DynamicContrastFilter() {
    m_modelState.Release();
    m_imageHistBuf.Release();
    m_gainUVBuf.Release();
    m_lutBuf.Release();
}

OxaResult DynamicContrastFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kNv12InPlaceInput, kFile, kFacility);
}

OxaResult DynamicContrastFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    return NegotiateNv12Output(pInMeta, pOutMeta, kNv12InPlaceOutput, kFile, kFacility);
}

// Clearing m_modelStarted along with the buffers makes the next AllocateResources report a fresh
// start. A model held inside the CPU unit is not touched here; Process resets it on that next
// frame.
OxaResult DynamicContrastFilter::Reset() {
    m_imageHistBuf.Release();
    m_lutBuf.Release();
    m_gainUVBuf.Release();
    m_modelState.Release();
    m_modelStarted = false;
    return OxaResult::Ok;
}

OxaResult DynamicContrastFilter::DeclareProperties() {
    const OxaPropertyInfo infos[] = {
        Info(L"StartX", L"Start X", OxaVariantType::Int32, oxa_int32{0}, oxa_int32{0}, oxa_int32{2000}, 1),
        Info(L"StartY", L"Start Y", OxaVariantType::Int32, oxa_int32{0}, oxa_int32{0}, oxa_int32{2000}, 1),
        Info(L"FilterStrength", L"FilterStrength", OxaVariantType::Double, 1.0, 0.0, 1.0, 1),
        Info(L"LinearStrength", L"LinearStrength", OxaVariantType::Double, 0.5, 0.0, 1.0, 1),
        Info(L"Protection", L"Protection", OxaVariantType::Bool, true, false, true, 0),
        Info(L"AnalyzePrev", L"Analyze previous frame histogram", OxaVariantType::Bool, false, false, true, 1)};
    for (const OxaPropertyInfo& info : infos) AddPropertyInfo(&info);
    // Each unit name is registered twice, for a kernel and for a host implementation of the same
    // interface. Gather, Adjust and Apply ask for the interface only, so they stay the same for
    // both.
    RegisterExecutionUnit(FloatLUTUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<FloatLUTUnitCL>);
    RegisterExecutionUnit(FloatLUTUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<FloatLUTUnitCPU>);
    RegisterExecutionUnit(GainUVUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<GainUVUnitCL>);
    RegisterExecutionUnit(GainUVUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<GainUVUnitCPU>);
    RegisterExecutionUnit(GatherHistogramUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<GatherHistogramUnitCL>);
    RegisterExecutionUnit(GatherHistogramUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<GatherHistogramUnitCPU>);
    RegisterExecutionUnit(AdjustHistogramUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<AdjustHistogramUnitCL>);
    RegisterExecutionUnit(AdjustHistogramUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<AdjustHistogramUnitCPU>);
    return OxaResult::Ok;
}

// Freshness follows m_modelStarted and not whether a buffer was allocated just now. A frame that
// comes after a failed first one therefore finds its buffers in place and still starts from a zero
// model.
OxaResult DynamicContrastFilter::AllocateResources(bool* fresh) {
    constexpr qor_size kBins = OstrelDynamicContrastVer2Algorithm::GetNumBins();
    *fresh = !m_modelStarted;
    // Each buffer is tested by itself, so if one allocation fails, the next call keeps those
    // already made and goes on with the missing ones.
    if (m_imageHistBuf.IsNull())
        OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint) * "
                    L"OstrelDynamicContrastVer2Algorithm::GetNumBins(), &m_imageHistBuf)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint32) * kBins, &m_imageHistBuf));
    if (m_lutBuf.IsNull())
        OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_float) * "
                    L"OstrelDynamicContrastVer2Algorithm::GetNumBins(), &m_lutBuf)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_float) * kBins, &m_lutBuf));
    if (m_gainUVBuf.IsNull())
        OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_float), &m_gainUVBuf)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_float), &m_gainUVBuf));
    if (m_modelState.IsNull())
        OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, 2052, &m_modelState)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, kModelStateBytes, &m_modelState));
    // Zeroed again after a first frame that failed, whatever it had written.
    if (*fresh) OXA_CHECKED(L"m_modelState->Zero()", m_modelState->Zero());
    return OxaResult::Ok;
}

// Runs for each frame, before Process clamps the start position in the same members. Reading again
// restores the requested values, so a clamp made for a small frame does not carry over to a larger
// one.
OxaResult DynamicContrastFilter::ReadParams() {
    OXA_CHECKED(L"GetProperty(OXA_PROPERTY_ID(\"StartX\"), &m_startX)",
                GetProperty(L"StartX", &m_startX));
    OXA_CHECKED(L"GetProperty(OXA_PROPERTY_ID(\"StartY\"), &m_startY)",
                GetProperty(L"StartY", &m_startY));
    OXA_CHECKED(L"GetProperty(OXA_PROPERTY_ID(\"AnalyzePrev\"), &m_analyzePrevHist)",
                GetProperty(L"AnalyzePrev", &m_analyzePrevHist));
    OXA_CHECKED(L"GetProperty(OXA_PROPERTY_ID(\"FilterStrength\"), &m_strength)",
                GetProperty(L"FilterStrength", &m_strength));
    OXA_CHECKED(L"GetProperty(OXA_PROPERTY_ID(\"LinearStrength\"), &m_linearStrength)",
                GetProperty(L"LinearStrength", &m_linearStrength));
    OXA_CHECKED(L"GetProperty(OXA_PROPERTY_ID(\"Protection\"), &m_protection)",
                GetProperty(L"Protection", &m_protection));
    return OxaResult::Ok;
}

// Fills m_imageHistBuf, which Adjust reads. Process calls this before Adjust, after Apply, or
// both, depending on AnalyzePrev and on whether the model is fresh. The casts to unsigned rely on
// the start values having been clamped to 0 or more.
OxaResult DynamicContrastFilter::Gather(OxaImage* planeY) {
    GatherHistogramUnit* unit = Traced(ExecutionUnit<GatherHistogramUnit>(), L"ExecutionUnit<GatherHistogramUnit>()");
    if (!unit) return OxaResult::Fail;
    OXA_CHECKED(L"ExecutionUnit<GatherHistogramUnit>()->GatherHistogram( planeYIn.Get(), m_imageHistBuf.Get(), "
                L"m_startX, m_startY)",
                unit->GatherHistogram(planeY, m_imageHistBuf.Get(), static_cast<oxa_uint32>(m_startX),
                                      static_cast<oxa_uint32>(m_startY)));
    return OxaResult::Ok;
}

// Turns the histogram in m_imageHistBuf into the table and the gain that Apply reads, and advances
// the temporal model, so it should run once per frame. The strengths are held as doubles, as the
// properties are declared, and narrowed to float for the units.
OxaResult DynamicContrastFilter::Adjust(oxa_uint32 totalPix) {
    AdjustHistogramUnit* unit = Traced(ExecutionUnit<AdjustHistogramUnit>(), L"ExecutionUnit<AdjustHistogramUnit>()");
    if (!unit) return OxaResult::Fail;
    OXA_CHECKED(L"ExecutionUnit<AdjustHistogramUnit>()->AdjustHistogram( m_imageHistBuf.Get(), m_lutBuf.Get(), "
                L"m_gainUVBuf.Get(), (width - m_startX)*(height - m_startY), static_cast<oxa_float>(m_strength), "
                L"static_cast<oxa_float>(m_linearStrength), m_protection, m_modelState.Get())",
                unit->AdjustHistogram(m_imageHistBuf.Get(), m_lutBuf.Get(), m_gainUVBuf.Get(), totalPix,
                                      static_cast<oxa_float>(m_strength), static_cast<oxa_float>(m_linearStrength),
                                      m_protection, m_modelState.Get()));
    return OxaResult::Ok;
}

OxaResult DynamicContrastFilter::Apply(OxaImage* planeYIn, OxaImage* planeYOut, OxaImage* planeUVIn,
                                       OxaImage* planeUVOut) {
    // Both units are fetched before either runs, so a missing one fails the frame before luma has
    // been written without its chroma.
    FloatLUTUnit* lut = Traced(ExecutionUnit<FloatLUTUnit>(), L"ExecutionUnit<FloatLUTUnit>()");
    GainUVUnit* gain = Traced(ExecutionUnit<GainUVUnit>(), L"ExecutionUnit<GainUVUnit>()");
    if (!lut || !gain) return OxaResult::Fail;
    // An NV12 chroma row holds interleaved U and V and has as many bytes as a luma row, so StartX
    // serves both planes as a byte offset. A start of 100, 50 begins chroma at byte 100, which is
    // pair 50, in row 25.
    const oxa_uint32 startX = static_cast<oxa_uint32>(m_startX), startY = static_cast<oxa_uint32>(m_startY);
    OXA_CHECKED(L"ExecutionUnit<FloatLUTUnit>()->FloatLUT( m_lutBuf.Get(), planeYIn.Get(), planeYOut.Get(), m_startX, "
                L"m_startY)",
                lut->FloatLUT(m_lutBuf.Get(), planeYIn, planeYOut, startX, startY));
    // Chroma has half the luma rows: its region starts at row StartY / 2.
    OXA_CHECKED(L"ExecutionUnit<GainUVUnit>()->GainUV( planeUVIn.Get(), planeUVOut.Get(), m_gainUVBuf.Get(), m_startX, "
                L"m_startY)",
                gain->GainUV(planeUVIn, planeUVOut, m_gainUVBuf.Get(), startX, startY / 2));
    return OxaResult::Ok;
}

OxaResult DynamicContrastFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSource, OxaFrame* pDestination) {
    if (!pContext || !pSource || !pDestination) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pContext != 0 && pSource != 0 && pDestination != 0");
        return OxaResult::InvalidPointer;
    }
    bool fresh = false;
    OXA_RETURN_IF_FAILED(AllocateResources(&fresh));
    AdjustHistogramUnit* adjust = ExecutionUnit<AdjustHistogramUnit>();
    // The zeroed m_modelState does not reach a model kept inside the unit, as the CPU unit does,
    // so that one is reset here. A missing unit is passed over at this point, because Adjust
    // traces it and returns Fail.
    if (fresh && adjust) adjust->ResetModel();
    OXA_RETURN_IF_FAILED(ReadParams());
    OxaImage* planeYOut = pDestination->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* planeUVOut = pDestination->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* sourceY = pSource->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* sourceUV = pSource->GetPlane(OxaPlaneId::PlaneUV);
    if (!sourceY || !sourceUV || !planeYOut || !planeUVOut) {
        OxaTraceCondition(kFile, __LINE__, kFacility,
                          L"planeYIn != 0 && planeUVIn != 0 && planeYOut != 0 && planeUVOut != 0");
        return OxaResult::InvalidPointer;
    }
    // In place, the units read a pooled copy of the source.
    OxaInterfacePtr<OxaImage> planeYIn, planeUVIn;
    // planeYIn has to keep the unprocessed luma for the whole call: with AnalyzePrev it is read
    // again after Apply has written planeYOut.
    OXA_CHECKED(L"SourceApartFrom( sourceY, planeYOut, planeYIn )",
                SourceApartFrom(sourceY, planeYOut, planeYIn));
    OXA_CHECKED(L"SourceApartFrom( sourceUV, planeUVOut, planeUVIn )",
                SourceApartFrom(sourceUV, planeUVOut, planeUVIn));
    const oxa_int32 width = planeYIn->GetWidth();
    const oxa_int32 height = planeYIn->GetHeight();
    // Keeps at least one column and one row in the region: a StartX of 2000 on a plane 1280 wide
    // becomes 1279. The plane must be at least 1 by 1, since std::clamp needs an upper bound not
    // below the lower one.
    m_startX = std::clamp(m_startX, 0, width - 1);
    m_startY = std::clamp(m_startY, 0, height - 1);
    // The clamps above make both factors at least 1. For a 1920 by 1080 plane with start 100, 50
    // this is 1820 * 1030 = 1874600.
    const oxa_uint32 totalPix = static_cast<oxa_uint32>(width - m_startX) * static_cast<oxa_uint32>(height - m_startY);
    // The units write only the region; a separate destination takes the rest from the source.
    if (m_startX > 0 || m_startY > 0) {
        // In place, the pixels outside the region are already where they belong. The copy covers
        // the whole plane, so it has to come before Apply or it would overwrite the result.
        if (sourceY != planeYOut)
            OXA_CHECKED(L"sourceY->Copy(planeYOut)", sourceY->Copy(planeYOut));
        if (sourceUV != planeUVOut)
            OXA_CHECKED(L"sourceUV->Copy(planeUVOut)", sourceUV->Copy(planeUVOut));
    }
    // With AnalyzePrev the first frame has no earlier histogram: it takes its own.
    if (!m_analyzePrevHist || fresh) OXA_RETURN_IF_FAILED(Gather(planeYIn.Get()));
    // Has to come before Apply, which reads the table and the gain written here.
    OXA_RETURN_IF_FAILED(Adjust(totalPix));
    OXA_RETURN_IF_FAILED(Apply(planeYIn.Get(), planeYOut, planeUVIn.Get(), planeUVOut));
    // Leaves this frame's histogram for the next frame's Adjust, so it must not run before the
    // Adjust above. A fresh first frame is therefore counted twice, once for itself and once for
    // its successor. If AnalyzePrev is switched on midway, the buffer still holds the histogram of
    // the frame before.
    if (m_analyzePrevHist) OXA_RETURN_IF_FAILED(Gather(planeYIn.Get()));
    // Set last, so that any earlier return during the first frame leaves the model marked as not
    // started.
    m_modelStarted = true;
    return OxaResult::Ok;
}

}  // namespace oxa
