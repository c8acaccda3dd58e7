/*
 * Runs an NV12 frame's chroma through 256 x 256 tables on the device, with skin tone, vibrance and
 * brighter whites switched by separate properties. Process drives it all: it creates the missing
 * buffers, refreshes the skin table and the vibrance tables where their switches are on, then
 * launches one apply pass that takes both source planes and both destination planes. The skin
 * table is rebuilt on each frame from the previous frame's histogram, the vibrance tables only
 * when the strength changes. Buffers persist between calls until Reset, and a null one means that
 * it has to be created and filled again.
 */
#include "features/colormanagement/color_management_filter.h"

#include <cmath>

#include "features/colormanagement/color_stretch_units.h"
#include "features/colormanagement/skin_tone_units.h"
#include "features/shared/released_on_failure.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"ColorManagementFilter";
// The trace calls get this fixed text in place of __FILE__, so a trace pairs it with a line number
// of this source.
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/colormanagement/colormanagementfilter";
// One side of a chroma table, an entry for each value of an 8-bit chroma component.
constexpr qor_size LUTSize = 256;
// Two bytes per entry, one for each chroma component: 2 * 256 * 256 = 131072 bytes.
constexpr qor_size kChromaTableBytes = sizeof(oxa_uint16) * LUTSize * LUTSize;

// DeclareProperties registers these names and the GetProperty calls look them up, so both sides
// must use the same constants.
const wchar_t* const ColorVibranceEnable = L"ColorVibranceEnable";
const wchar_t* const ColorVibranceStrength = L"ColorVibranceStrength";
const wchar_t* const BrighterWhitesEnable = L"BrighterWhitesEnable";
const wchar_t* const SkinToneCorrectionEnable = L"SkinToneCorrectionEnable";
const wchar_t* const SkinToneCorrectionStrength = L"SkinToneCorrectionStrength";
constexpr qor_size HistSize = 256;
// 256 floats, 1024 bytes, for each of the hue and saturation histograms kept between frames.
constexpr qor_size kHistBytes = sizeof(oxa_float) * HistSize;

// The default and both limits share one T, so a call that mixes types does not compile. That is
// why the integer properties spell out oxa_int32 for each of the three values.
template <class T>
OxaPropertyInfo Info(const wchar_t* name, const wchar_t* description, OxaVariantType type, T def, T lo, T hi) {
    return OxaPropertyInfo{name, description, type, OxaVariant(def), OxaVariant(lo), OxaVariant(hi), 1, nullptr};
}

// Hands the unit back unchanged after tracing a null, so the caller still has to test it. __LINE__
// is the line inside this helper whoever calls it, which leaves text as the only clue to which
// lookup failed.
template <class T>
T* Traced(T* unit, const wchar_t* text) {
    if (!unit) OxaTraceNull(kFile, __LINE__, kFacility, text);
    return unit;
}

}  // namespace

// Prepares the host copies that AllocateResources and UpdateVibrance upload later; no device
// buffer is created here. The vector is sized in the initializer list because the loop below
// writes it by index.
ColorManagementFilter::ColorManagementFilter(const OxaFilterParams* params)
    : OxaFilterImpl(params), m_blueStretchRegionParams(DefaultBlueStretchRegion()), m_skinToneLUTDefaultHost(kChromaTableBytes) {
    DefaultVibranceRegions(m_colorVibranceRegionParams);
    // Fills an identity table: entry e holds its own row and column, so a lookup returns the pair
    // it was given. Entry 4660 gets the bytes 4660 / 256 = 18 and 4660 % 256 = 52, at offsets 9320
    // and 9321.
    for (qor_size e = 0; e < LUTSize * LUTSize; ++e) {
        m_skinToneLUTDefaultHost[2 * e] = static_cast<oxa_uint8>(e / LUTSize);
        m_skinToneLUTDefaultHost[2 * e + 1] = static_cast<oxa_uint8>(e % LUTSize);
    }
}

// A virtual call made from a destructor resolves to this class's own Reset, even if a class is
// derived from it.
ColorManagementFilter::~ColorManagementFilter() { Reset(); }

// Overwrites the format, type and planes with the one combination the filter handles. Width and
// height stay as the caller set them, and NegotiateOutput later passes them through.
OxaResult ColorManagementFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0");
        return OxaResult::InvalidArgument;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = OxaFrameType::Progressive;
    pInMeta->planes = OxaNv12Planes();
    return OxaResult::Ok;
}

OxaResult ColorManagementFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidArgument;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = OxaFrameType::Progressive;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    pOutMeta->planes = OxaNv12Planes();
    // The output may not reuse the input's planes; Process rejects a frame pair that shares one.
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

// Drops the device buffers only. The host copies survive, so the next Process can create and
// refill everything through AllocateResources.
OxaResult ColorManagementFilter::Reset() {
    m_regions.Release();
    m_blueStretchRegion.Release();
    m_colorStretchLUT.Release();
    m_colorStretchAddLUT.Release();
    m_skinToneLUT.Release();
    // Has to go together with the release of the stretch tables. The property runs from 0 to 100,
    // so a real strength lies between 0 and 1 and never equals -1, which forces UpdateVibrance to
    // rebuild the new, unfilled tables.
    m_lastVibranceStrength = -1.0f;
    m_pHistogramBuffer.Release();
    m_pNormalizedHistogramBuffer[0].Release();
    m_pNormalizedHistogramBuffer[1].Release();
    m_accumulatedHueHist.Release();
    m_accumulatedSatHist.Release();
    m_smoothedHueHist.Release();
    m_lumaFactor.Release();
    m_hueGaussParams.Release();
    m_satGaussParams.Release();
    m_skinToneLUTDefault.Release();
    return OxaResult::Ok;
}

// The three switches default to off and both strengths to 50 in a range of 0 to 100. The units are
// registered here under their names for the "CL" platform, and UpdateSkinTone, UpdateVibrance and
// Process fetch them by type.
OxaResult ColorManagementFilter::DeclareProperties() {
    const OxaPropertyInfo infos[] = {
        Info(ColorVibranceEnable, L"Color Vibrance Enable", OxaVariantType::Bool, false, false, true),
        Info(ColorVibranceStrength, L"Color Vibrance Strength", OxaVariantType::Int32, oxa_int32{50}, oxa_int32{0},
             oxa_int32{100}),
        Info(BrighterWhitesEnable, L"Brighter Whites Enable", OxaVariantType::Bool, false, false, true),
        Info(SkinToneCorrectionEnable, L"Skin Tone Correction Enable", OxaVariantType::Bool, false, false, true),
        Info(SkinToneCorrectionStrength, L"Skin Tone Correction Strength", OxaVariantType::Int32, oxa_int32{50},
             oxa_int32{0}, oxa_int32{100})};
    for (const OxaPropertyInfo& info : infos) AddPropertyInfo(&info);
    RegisterExecutionUnit(ColorStretchGenerateLUTUnit::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<ColorStretchGenerateLUTCL>);
    RegisterExecutionUnit(ColorStretchApplyLUTUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<ColorStretchApplyLUTCL>);
    RegisterExecutionUnit(SkinToneCalcHistUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<SkinToneCalcHistCL>);
    RegisterExecutionUnit(SkinToneNormalizeHistogramUnit::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<SkinToneNormalizeHistogramCL>);
    RegisterExecutionUnit(SkinToneGenerateLUTUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<SkinToneGenerateLUTCL>);
    RegisterExecutionUnit(SkinToneFindGaussUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<SkinToneFindGaussCL>);
    return OxaResult::Ok;
}

// The memory is closed to the host, so contents arrive through CopyFromHost, Zero or a kernel. The
// text is the call as a failure trace should show it, which differs for each buffer.
OxaResult ColorManagementFilter::AllocBuffer(qor_size size, OxaInterfacePtr<OxaBuffer>& buffer, const wchar_t* text) {
    OXA_CHECKED(text, GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, size, &buffer));
    return OxaResult::Ok;
}

// Runs on every Process but creates only what is null, so after the first success it costs a row
// of null tests. All buffers are made whatever the switches say, because ApplyLUT refuses a null
// buffer even for a feature that is off. A failure part way keeps the buffers already finished,
// and the next call goes on from there.
OxaResult ColorManagementFilter::AllocateResources() {
    if (m_colorStretchLUT.IsNull())
        OXA_RETURN_IF_FAILED(AllocBuffer(kChromaTableBytes, m_colorStretchLUT,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint16) * "
                                         L"LUTSize * LUTSize, &m_colorStretchLUT)"));
    // Four bytes per entry, twice the size of the plain table: 262144 bytes.
    if (m_colorStretchAddLUT.IsNull())
        OXA_RETURN_IF_FAILED(AllocBuffer(2 * kChromaTableBytes, m_colorStretchAddLUT,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint32) * "
                                         L"LUTSize * LUTSize, &m_colorStretchAddLUT)"));
    // Gets no contents here. UpdateVibrance uploads the regions, since their gain depends on the
    // strength.
    if (m_regions.IsNull())
        OXA_RETURN_IF_FAILED(AllocBuffer(sizeof(m_colorVibranceRegionParams), m_regions,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, RegionsNumber * "
                                         L"sizeof(RegionParameters), &m_regions)"));
    if (m_blueStretchRegion.IsNull()) {
        OXA_RETURN_IF_FAILED(AllocBuffer(sizeof(RegionParameters), m_blueStretchRegion,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, "
                                         L"sizeof(RegionParameters), &m_blueStretchRegion)"));
        // A buffer that is not null counts as filled on the next call. One whose upload failed
        // must therefore be released, or it would be used with undefined contents from then on.
        OXA_CHECKED(L"m_blueStretchRegion->CopyFromHost(OxaSync::NonBlocking, sizeof(RegionParameters), "
                    L"&m_blueStretchRegionParams)",
                    ReleasedOnFailure(m_blueStretchRegion,
                                      m_blueStretchRegion->CopyFromHost(OxaSync::NonBlocking, sizeof(RegionParameters),
                                                                        &m_blueStretchRegionParams)));
    }
    // The identity table stays untouched in a buffer of its own, so Process can switch to it at
    // once when skin tone is off, while m_skinToneLUT keeps its last result.
    if (m_skinToneLUTDefault.IsNull()) {
        OXA_RETURN_IF_FAILED(AllocBuffer(kChromaTableBytes, m_skinToneLUTDefault,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint16) * "
                                         L"LUTSize * LUTSize, &m_skinToneLUTDefault)"));
        OXA_CHECKED(L"m_skinToneLUTDefault->CopyFromHost( OxaSync::NonBlocking, LUTSize * LUTSize * 2, "
                    L"&m_skinToneLUTDefaultHost)",
                    ReleasedOnFailure(m_skinToneLUTDefault,
                                      m_skinToneLUTDefault->CopyFromHost(OxaSync::NonBlocking, kChromaTableBytes,
                                                                         m_skinToneLUTDefaultHost.data())));
    }
    // Buffers that must start from zero, because the skin-tone units work with them before a frame
    // has left anything there. The entries hold references, so an allocation through the table
    // lands in the member itself.
    struct Zeroed {
        OxaInterfacePtr<OxaBuffer>& buffer;
        qor_size size;
        const wchar_t* text;
        bool normalized = false;  // a new one restarts the alternation
    } const zeroed[] = {
        {m_pHistogramBuffer, 3 * sizeof(oxa_uint32) * HistSize,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, 3 * sizeof(oxa_uint32) * HistSize, "
         L"&m_pHistogramBuffer)"},
        {m_accumulatedHueHist, kHistBytes,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_float) * HistSize, &m_accumulatedHueHist)"},
        {m_accumulatedSatHist, kHistBytes,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_float) * HistSize, &m_accumulatedSatHist)"},
        {m_smoothedHueHist, kHistBytes,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_float) * HistSize, &m_smoothedHueHist)"},
        {m_pNormalizedHistogramBuffer[0], 2 * sizeof(oxa_uint16) * HistSize,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, 2 * sizeof(oxa_uint16) * HistSize, "
         L"&m_pNormalizedHistogramBuffer[0])", true},
        {m_pNormalizedHistogramBuffer[1], 2 * sizeof(oxa_uint16) * HistSize,
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, 2 * sizeof(oxa_uint16) * HistSize, "
         L"&m_pNormalizedHistogramBuffer[1])", true},
    };
    for (const Zeroed& z : zeroed) {
        if (!z.buffer.IsNull()) continue;
        OXA_RETURN_IF_FAILED(AllocBuffer(z.size, z.buffer, z.text));
        OXA_CHECKED(L"Zero()", ReleasedOnFailure(z.buffer, z.buffer->Zero()));
        // Reset leaves the index as it was, so it is put back here. The first frame then reads the
        // zeroed buffer 0 and writes buffer 1.
        if (z.normalized) m_calculatedHistogramIndex = 0;
    }
    // Starts as the identity too, so the table holds valid entries before the first GenerateLUT.
    if (m_skinToneLUT.IsNull()) {
        OXA_RETURN_IF_FAILED(AllocBuffer(kChromaTableBytes, m_skinToneLUT,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint16) * "
                                         L"LUTSize * LUTSize, &m_skinToneLUT)"));
        OXA_CHECKED(L"m_skinToneLUT->CopyFromHost(OxaSync::NonBlocking, LUTSize * LUTSize * 2, &m_skinToneLUTDefaultHost)",
                    ReleasedOnFailure(m_skinToneLUT, m_skinToneLUT->CopyFromHost(OxaSync::NonBlocking, kChromaTableBytes,
                                                                                 m_skinToneLUTDefaultHost.data())));
    }
    // Small parameter buffers with starting values. The size decides how much of values is sent:
    // m_lumaFactor takes one float, 4 bytes, and the other two take all four, 16 bytes.
    struct Uploaded {
        OxaInterfacePtr<OxaBuffer>& buffer;
        oxa_float values[4];
        qor_size size;
        const wchar_t* text;
        const wchar_t* uploadText;
    } const uploaded[] = {
        {m_lumaFactor, {1.0f}, sizeof(oxa_float),
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_float), &m_lumaFactor)",
         L"m_lumaFactor->CopyFromHost(OxaSync::NonBlocking, sizeof(oxa_float), &lumaFactor)"},
        {m_hueGaussParams, {128.0f, 0.0f, 0.0f, 0.5f}, 4 * sizeof(oxa_float),
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, 4 * sizeof(oxa_float), &m_hueGaussParams)",
         L"m_hueGaussParams->CopyFromHost(OxaSync::NonBlocking, 4 * sizeof(oxa_float), hueGaussParams)"},
        {m_satGaussParams, {0.0f, 0.0f, 0.0f, 0.5f}, 4 * sizeof(oxa_float),
         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, 4 * sizeof(oxa_float), &m_satGaussParams)",
         L"m_satGaussParams->CopyFromHost(OxaSync::NonBlocking, 4 * sizeof(oxa_float), satGaussParams)"},
    };
    for (const Uploaded& u : uploaded) {
        if (!u.buffer.IsNull()) continue;
        OXA_RETURN_IF_FAILED(AllocBuffer(u.size, u.buffer, u.text));
        OXA_CHECKED(u.uploadText,
                    ReleasedOnFailure(u.buffer, u.buffer->CopyFromHost(OxaSync::NonBlocking, u.size, u.values)));
    }
    return OxaResult::Ok;
}

// Queues four steps in a fixed order: count this frame, normalise the counts, fit the curves,
// build the table. The last two read the histogram normalised on the previous call, so the
// correction trails the picture by one frame.
OxaResult ColorManagementFilter::UpdateSkinTone(OxaImage* srcUV, OxaImage* srcY) {
    // The luma width is cut to a multiple of four pixels and halved to chroma columns. At one byte
    // per pixel, 1920 gives 480 * 4 / 2 = 960, and 1922 gives 960 as well because 1922 / 4 drops
    // the remainder.
    const oxa_int32 stopX = ((srcY->GetWidth() / 4) * srcY->GetPixelSize() * 4) / 2;
    const oxa_int32 stopY = srcY->GetHeight() / 2;
    oxa_int32 skinToneGain = 0;
    OXA_CHECKED(L"GetProperty(SkinToneCorrectionStrength, &skinToneGain)",
                GetProperty(SkinToneCorrectionStrength, &skinToneGain));
    SkinToneCalcHistUnit* calc = Traced(ExecutionUnit<SkinToneCalcHistUnit>(), L"ExecutionUnit<SkinToneCalcHistUnit>()");
    SkinToneNormalizeHistogramUnit* normalize =
        Traced(ExecutionUnit<SkinToneNormalizeHistogramUnit>(), L"ExecutionUnit<SkinToneNormalizeHistogramUnit>()");
    SkinToneFindGaussUnit* fit = Traced(ExecutionUnit<SkinToneFindGaussUnit>(), L"ExecutionUnit<SkinToneFindGaussUnit>()");
    SkinToneGenerateLUTUnit* table =
        Traced(ExecutionUnit<SkinToneGenerateLUTUnit>(), L"ExecutionUnit<SkinToneGenerateLUTUnit>()");
    // All four units are looked up before the first launch, so a missing one fails the call with
    // no step half done and the histogram index unmoved.
    if (!calc || !normalize || !fit || !table) return OxaResult::Fail;
    OXA_CHECKED(L"ExecutionUnit<SkinToneCalcHistUnit>()->CalcHist( pSource->GetPlane(OxaPlaneId::PlaneUV), "
                L"pSource->GetPlane(OxaPlaneId::PlaneY), m_pHistogramBuffer.Get(), startX, stopX, startY, stopY)",
                calc->CalcHist(srcUV, srcY, m_pHistogramBuffer.Get(), 0, stopX, 0, stopY));
    // The divisor that keeps every normalised bin within 16 bits.
    const oxa_uint32 scaleFactor = static_cast<oxa_uint32>(std::ceil(
        static_cast<oxa_float>(srcUV->GetHeight() * (srcUV->GetPitch() / 2)) / 65535.0f));
    // The buffer that the previous call wrote. On the first frame it is the zeroed one, so the fit
    // sees an empty histogram.
    OxaBuffer* analysed = m_pNormalizedHistogramBuffer[m_calculatedHistogramIndex].Get();
    // Writes the buffer that is not being analysed. For a UV plane of 540 rows at a pitch of 2048,
    // scaleFactor is ceil(540 * 1024 / 65535) = 9, and even a bin holding all 552960 pairs comes
    // to 61440, which fits in 16 bits.
    OXA_CHECKED(L"ExecutionUnit<SkinToneNormalizeHistogramUnit>()->NormalizeHistogram( m_pHistogramBuffer.Get(), "
                L"m_pNormalizedHistogramBuffer[1 - m_calculatedHistogramIndex].Get(), scaleFactor)",
                normalize->NormalizeHistogram(m_pHistogramBuffer.Get(),
                                              m_pNormalizedHistogramBuffer[1 - m_calculatedHistogramIndex].Get(),
                                              scaleFactor));
    OXA_CHECKED(L"ExecutionUnit<SkinToneFindGaussUnit>()->FindGauss( "
                L"m_pNormalizedHistogramBuffer[m_calculatedHistogramIndex].Get(), m_accumulatedHueHist.Get(), "
                L"m_accumulatedSatHist.Get(), m_smoothedHueHist.Get(), scaleFactor, alphaFactor, smoothFactor, "
                L"m_lumaFactor.Get(), m_hueGaussParams.Get(), m_satGaussParams.Get())",
                fit->FindGauss(analysed, m_accumulatedHueHist.Get(), m_accumulatedSatHist.Get(),
                               m_smoothedHueHist.Get(), scaleFactor, 128.0f, 1.0f, m_lumaFactor.Get(),
                               m_hueGaussParams.Get(), m_satGaussParams.Get()));
    // Takes the same histogram, luma factor and curve parameters as FindGauss, so it has to follow
    // it. The row size is 512 bytes, 256 entries of two bytes, and a strength of 50 becomes a gain
    // of 0.5.
    OXA_CHECKED(L"ExecutionUnit<SkinToneGenerateLUTUnit>()->GenerateLUT( m_skinToneLUT.Get(), "
                L"m_pNormalizedHistogramBuffer[m_calculatedHistogramIndex].Get(), scaleFactor, LUTSize * 2, "
                L"skinToneGain / 100.0f, m_lumaFactor.Get(), m_hueGaussParams.Get(), m_satGaussParams.Get())",
                table->GenerateLUT(m_skinToneLUT.Get(), analysed, scaleFactor, static_cast<oxa_int32>(LUTSize * 2),
                                   static_cast<oxa_float>(skinToneGain) / 100.0f, m_lumaFactor.Get(),
                                   m_hueGaussParams.Get(), m_satGaussParams.Get()));
    // Swaps the roles for the next frame, which will analyse what this one normalised. It comes
    // last so that a failed step leaves the index alone and the next call reads the same buffer
    // again.
    m_calculatedHistogramIndex = static_cast<oxa_uint8>(1 - m_calculatedHistogramIndex);
    return OxaResult::Ok;
}

// Needs m_regions and both stretch tables allocated, so Process calls it after AllocateResources.
OxaResult ColorManagementFilter::UpdateVibrance() {
    oxa_int32 strength = 0;
    OXA_CHECKED(L"GetProperty(ColorVibranceStrength, &strength)",
                GetProperty(ColorVibranceStrength, &strength));
    const oxa_float s = static_cast<oxa_float>(strength) / 100.0f;
    // An exact float comparison is enough here, since the same integer strength gives the same
    // quotient each time. An unchanged strength skips both the upload and the kernel.
    if (s == m_lastVibranceStrength) return OxaResult::Ok;
    ColorStretchGenerateLUTUnit* unit =
        Traced(ExecutionUnit<ColorStretchGenerateLUTUnit>(), L"ExecutionUnit<ColorStretchGenerateLUTUnit>()");
    if (!unit) return OxaResult::Fail;
    // The gain runs from 1.0 at strength 0 to 1.25 at 100; 50 gives 1.125. It is computed afresh
    // from s and not multiplied into the old value, so repeated or retried updates do not build
    // up.
    for (RegionParameters& region : m_colorVibranceRegionParams) region.satGain = 1.0f + 0.25f * s;
    // The kernel reads the regions from the device buffer, so the new gains must be uploaded
    // before GenerateLUT is queued.
    OXA_CHECKED(L"m_regions->CopyFromHost(OxaSync::NonBlocking, RegionsNumber * sizeof(RegionParameters), "
                L"m_colorVibranceRegionParams)",
                m_regions->CopyFromHost(OxaSync::NonBlocking, sizeof(m_colorVibranceRegionParams),
                                        m_colorVibranceRegionParams));
    OXA_CHECKED(L"ExecutionUnit<ColorStretchGenerateLUTUnit>()->GenerateLUT( m_colorStretchLUT.Get(), "
                L"m_colorStretchAddLUT.Get(), m_regions.Get())",
                unit->GenerateLUT(m_colorStretchLUT.Get(), m_colorStretchAddLUT.Get(), m_regions.Get()));
    // Recorded only once its tables exist, so that a failed build is retried.
    m_lastVibranceStrength = s;
    return OxaResult::Ok;
}

// Returns InvalidPointer for a missing frame or plane and InvalidArgument for planes shared
// between source and destination, before any device work.
OxaResult ColorManagementFilter::Process(OxaPropertyStorage*, OxaFrame* pSource, OxaFrame* pDestination) {
    if (!pSource || !pDestination) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSource != 0 && pDestination != 0");
        return OxaResult::InvalidPointer;
    }
    OxaImage* srcY = pSource->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* srcUV = pSource->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* dstY = pDestination->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* dstUV = pDestination->GetPlane(OxaPlaneId::PlaneUV);
    if (!srcY || !srcUV || !dstY || !dstUV) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"every plane of pSource and pDestination != 0");
        return OxaResult::InvalidPointer;
    }
    // The apply pass reads the source planes while it writes the destination's, so working in
    // place could read pixels that were already changed. One shared plane is enough to refuse the
    // pair.
    if (srcY == dstY || srcUV == dstUV) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSource != pDestination");
        return OxaResult::InvalidArgument;
    }
    // Must come before the updates and the apply pass, which use the buffers without creating
    // them.
    OXA_CHECKED(L"AllocateResources()", AllocateResources());
    bool enableSkinTone = false;
    OXA_CHECKED(L"GetProperty(SkinToneCorrectionEnable, &enableSkinTone)",
                GetProperty(SkinToneCorrectionEnable, &enableSkinTone));
    if (enableSkinTone) OXA_RETURN_IF_FAILED(UpdateSkinTone(srcUV, srcY));
    // With skin tone off the identity table stands in, which gives ApplyLUT a valid buffer that
    // changes nothing.
    OxaBuffer* skinToneLUT = enableSkinTone ? m_skinToneLUT.Get() : m_skinToneLUTDefault.Get();
    bool enableColorVibrance = false;
    OXA_CHECKED(L"GetProperty(ColorVibranceEnable, &enableColorVibrance)",
                GetProperty(ColorVibranceEnable, &enableColorVibrance));
    if (enableColorVibrance) OXA_RETURN_IF_FAILED(UpdateVibrance());
    bool enableBlueStretch = false;
    OXA_CHECKED(L"GetProperty(BrighterWhitesEnable, &enableBlueStretch)",
                GetProperty(BrighterWhitesEnable, &enableBlueStretch));
    // The columns handed to ApplyLUT below are bytes, up to the full pitch of the destination's UV
    // plane; ApplyLUT divides them by four. The rows are those of the UV plane.
    ColorStretchApplyLUTUnit* apply =
        Traced(ExecutionUnit<ColorStretchApplyLUTUnit>(), L"ExecutionUnit<ColorStretchApplyLUTUnit>()");
    if (!apply) return OxaResult::Fail;
    // With every switch off the pass copies the source.
    OXA_CHECKED(L"ExecutionUnit<ColorStretchApplyLUTUnit>()->ApplyLUT( pDestination->GetPlane(OxaPlaneId::PlaneUV), "
                L"pDestination->GetPlane(OxaPlaneId::PlaneY), skinToneLUT, m_colorStretchLUT.Get(), "
                L"m_colorStretchAddLUT.Get(), pSource->GetPlane(OxaPlaneId::PlaneUV), "
                L"pSource->GetPlane(OxaPlaneId::PlaneY), enableSkinTone, enableColorVibrance, enableBlueStretch, 0, "
                L"stopX, 0, stopY, m_regions.Get(), m_blueStretchRegion.Get())",
                apply->ApplyLUT(dstUV, dstY, skinToneLUT, m_colorStretchLUT.Get(), m_colorStretchAddLUT.Get(), srcUV,
                                srcY, enableSkinTone, enableColorVibrance, enableBlueStretch,
                                0, dstUV->GetPitch(), 0, dstUV->GetHeight(), m_regions.Get(),
                                m_blueStretchRegion.Get()));
    return OxaResult::Ok;
}

}  // namespace oxa
