#include "features/colormanagement/color_management_filter.h"

#include "features/colormanagement/color_stretch_units.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"ColorManagementFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/colormanagement/colormanagementfilter";
constexpr qor_size LUTSize = 256;
constexpr qor_size kChromaTableBytes = sizeof(oxa_uint16) * LUTSize * LUTSize;

const wchar_t* const ColorVibranceEnable = L"ColorVibranceEnable";
const wchar_t* const ColorVibranceStrength = L"ColorVibranceStrength";
const wchar_t* const BrighterWhitesEnable = L"BrighterWhitesEnable";

template <class T>
OxaPropertyInfo Info(const wchar_t* name, const wchar_t* description, OxaVariantType type, T def, T lo, T hi) {
    return OxaPropertyInfo{name, description, type, OxaVariant(def), OxaVariant(lo), OxaVariant(hi), 1, nullptr};
}

template <class T>
T* Traced(T* unit, const wchar_t* text) {
    if (!unit) OxaTraceNull(kFile, __LINE__, kFacility, text);
    return unit;
}

}  // namespace

ColorManagementFilter::ColorManagementFilter(const OxaFilterParams* params)
    : OxaFilterImpl(params), m_blueStretchRegionParams(DefaultBlueStretchRegion()), m_skinToneLUTDefaultHost(kChromaTableBytes) {
    DefaultVibranceRegions(m_colorVibranceRegionParams);
    for (qor_size e = 0; e < LUTSize * LUTSize; ++e) {
        m_skinToneLUTDefaultHost[2 * e] = static_cast<oxa_uint8>(e / LUTSize);
        m_skinToneLUTDefaultHost[2 * e + 1] = static_cast<oxa_uint8>(e % LUTSize);
    }
}

ColorManagementFilter::~ColorManagementFilter() { Reset(); }

OxaResult ColorManagementFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0");
        return OxaResult::InvalidArgument;
    }
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = OxaFrameType::Progressive;
    pInMeta->planes = OxaPlaneBit(OxaPlaneId::PlaneY) | OxaPlaneBit(OxaPlaneId::PlaneUV);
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
    pOutMeta->planes = OxaPlaneBit(OxaPlaneId::PlaneY) | OxaPlaneBit(OxaPlaneId::PlaneUV);
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult ColorManagementFilter::Reset() {
    m_regions.Release();
    m_blueStretchRegion.Release();
    m_colorStretchLUT.Release();
    m_colorStretchAddLUT.Release();
    m_lastVibranceStrength = -1.0f;
    m_skinToneLUTDefault.Release();
    return OxaResult::Ok;
}

OxaResult ColorManagementFilter::DeclareProperties() {
    const OxaPropertyInfo infos[] = {
        Info(ColorVibranceEnable, L"Color Vibrance Enable", OxaVariantType::Bool, false, false, true),
        Info(ColorVibranceStrength, L"Color Vibrance Strength", OxaVariantType::Int32, oxa_int32{50}, oxa_int32{0},
             oxa_int32{100}),
        Info(BrighterWhitesEnable, L"Brighter Whites Enable", OxaVariantType::Bool, false, false, true)};
    for (const OxaPropertyInfo& info : infos) AddPropertyInfo(&info);
    RegisterExecutionUnit(ColorStretchGenerateLUTUnit::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<ColorStretchGenerateLUTCL>);
    RegisterExecutionUnit(ColorStretchApplyLUTUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<ColorStretchApplyLUTCL>);
    return OxaResult::Ok;
}

OxaResult ColorManagementFilter::AllocBuffer(qor_size size, OxaInterfacePtr<OxaBuffer>& buffer, const wchar_t* text) {
    OXA_CHECKED(kFacility, kFile, text, GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, size, &buffer));
    return OxaResult::Ok;
}

OxaResult ColorManagementFilter::AllocateResources() {
    if (m_colorStretchLUT.IsNull())
        OXA_RETURN_IF_FAILED(kFacility, kFile,
                             AllocBuffer(kChromaTableBytes, m_colorStretchLUT,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint16) * "
                                         L"LUTSize * LUTSize, &m_colorStretchLUT)"));
    if (m_colorStretchAddLUT.IsNull())
        OXA_RETURN_IF_FAILED(kFacility, kFile,
                             AllocBuffer(2 * kChromaTableBytes, m_colorStretchAddLUT,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint32) * "
                                         L"LUTSize * LUTSize, &m_colorStretchAddLUT)"));
    if (m_regions.IsNull())
        OXA_RETURN_IF_FAILED(kFacility, kFile,
                             AllocBuffer(sizeof(m_colorVibranceRegionParams), m_regions,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, RegionsNumber * "
                                         L"sizeof(RegionParameters), &m_regions)"));
    if (m_blueStretchRegion.IsNull()) {
        OXA_RETURN_IF_FAILED(kFacility, kFile,
                             AllocBuffer(sizeof(RegionParameters), m_blueStretchRegion,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, "
                                         L"sizeof(RegionParameters), &m_blueStretchRegion)"));
        OXA_CHECKED(kFacility, kFile,
                    L"m_blueStretchRegion->CopyFromHost(OxaSync::NonBlocking, sizeof(RegionParameters), "
                    L"&m_blueStretchRegionParams)",
                    m_blueStretchRegion->CopyFromHost(OxaSync::NonBlocking, sizeof(RegionParameters),
                                                      &m_blueStretchRegionParams));
    }
    if (m_skinToneLUTDefault.IsNull()) {
        OXA_RETURN_IF_FAILED(kFacility, kFile,
                             AllocBuffer(kChromaTableBytes, m_skinToneLUTDefault,
                                         L"GetDevice()->AllocBuffer(OxaMemoryFlags::HostNoAccess, sizeof(oxa_uint16) * "
                                         L"LUTSize * LUTSize, &m_skinToneLUTDefault)"));
        OXA_CHECKED(kFacility, kFile,
                    L"m_skinToneLUTDefault->CopyFromHost( OxaSync::NonBlocking, LUTSize * LUTSize * 2, "
                    L"&m_skinToneLUTDefaultHost)",
                    m_skinToneLUTDefault->CopyFromHost(OxaSync::NonBlocking, kChromaTableBytes,
                                                       m_skinToneLUTDefaultHost.data()));
    }
    return OxaResult::Ok;
}

OxaResult ColorManagementFilter::UpdateVibrance() {
    oxa_int32 strength = 0;
    OXA_CHECKED(kFacility, kFile, L"GetProperty(ColorVibranceStrength, &strength)",
                GetProperty(ColorVibranceStrength, &strength));
    const oxa_float s = static_cast<oxa_float>(strength) / 100.0f;
    if (s == m_lastVibranceStrength) return OxaResult::Ok;
    ColorStretchGenerateLUTUnit* unit =
        Traced(ExecutionUnit<ColorStretchGenerateLUTUnit>(), L"ExecutionUnit<ColorStretchGenerateLUTUnit>()");
    if (!unit) return OxaResult::Fail;
    for (RegionParameters& region : m_colorVibranceRegionParams) region.satGain = 1.0f + 0.25f * s;
    OXA_CHECKED(kFacility, kFile,
                L"m_regions->CopyFromHost(OxaSync::NonBlocking, RegionsNumber * sizeof(RegionParameters), "
                L"m_colorVibranceRegionParams)",
                m_regions->CopyFromHost(OxaSync::NonBlocking, sizeof(m_colorVibranceRegionParams),
                                        m_colorVibranceRegionParams));
    OXA_CHECKED(kFacility, kFile,
                L"ExecutionUnit<ColorStretchGenerateLUTUnit>()->GenerateLUT( m_colorStretchLUT.Get(), "
                L"m_colorStretchAddLUT.Get(), m_regions.Get())",
                unit->GenerateLUT(m_colorStretchLUT.Get(), m_colorStretchAddLUT.Get(), m_regions.Get()));
    // Recorded only once its tables exist, so that a failed build is retried.
    m_lastVibranceStrength = s;
    return OxaResult::Ok;
}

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
    if (srcY == dstY || srcUV == dstUV) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSource != pDestination");
        return OxaResult::InvalidArgument;
    }
    OXA_CHECKED(kFacility, kFile, L"AllocateResources()", AllocateResources());
    bool enableColorVibrance = false;
    OXA_CHECKED(kFacility, kFile, L"GetProperty(ColorVibranceEnable, &enableColorVibrance)",
                GetProperty(ColorVibranceEnable, &enableColorVibrance));
    if (enableColorVibrance) OXA_RETURN_IF_FAILED(kFacility, kFile, UpdateVibrance());
    bool enableBlueStretch = false;
    OXA_CHECKED(kFacility, kFile, L"GetProperty(BrighterWhitesEnable, &enableBlueStretch)",
                GetProperty(BrighterWhitesEnable, &enableBlueStretch));
    ColorStretchApplyLUTUnit* apply =
        Traced(ExecutionUnit<ColorStretchApplyLUTUnit>(), L"ExecutionUnit<ColorStretchApplyLUTUnit>()");
    if (!apply) return OxaResult::Fail;
    // With every switch off the pass copies the source.
    OXA_CHECKED(kFacility, kFile,
                L"ExecutionUnit<ColorStretchApplyLUTUnit>()->ApplyLUT( pDestination->GetPlane(OxaPlaneId::PlaneUV), "
                L"pDestination->GetPlane(OxaPlaneId::PlaneY), skinToneLUT, m_colorStretchLUT.Get(), "
                L"m_colorStretchAddLUT.Get(), pSource->GetPlane(OxaPlaneId::PlaneUV), "
                L"pSource->GetPlane(OxaPlaneId::PlaneY), enableSkinTone, enableColorVibrance, enableBlueStretch, 0, "
                L"stopX, 0, stopY, m_regions.Get(), m_blueStretchRegion.Get())",
                apply->ApplyLUT(dstUV, dstY, m_skinToneLUTDefault.Get(), m_colorStretchLUT.Get(),
                                m_colorStretchAddLUT.Get(), srcUV, srcY, false, enableColorVibrance, enableBlueStretch,
                                0, dstUV->GetPitch(), 0, dstUV->GetHeight(), m_regions.Get(),
                                m_blueStretchRegion.Get()));
    return OxaResult::Ok;
}

}  // namespace oxa
