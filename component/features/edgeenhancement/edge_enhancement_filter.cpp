/*
 * Turns an integer strength property into a gain and applies it to the luma plane of each frame.
 * DeclareProperties registers the property and a CL and a CPU implementation under one unit name.
 * Process then rereads the property, obtains a source image apart from the destination and hands
 * both to whichever unit is present. Only m_strength is kept between these steps, and it is
 * rewritten on each call.
 */
#include "features/edgeenhancement/edge_enhancement_filter.h"

#include "features/edgeenhancement/edge_enhancement_units.h"
#include "features/shared/nv12_meta.h"
#include "features/shared/source_apart.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"EdgeEnhancementFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/edgeenhancementfilter/edgeenhancementfilter";
const wchar_t* const PropertyStrength = L"EdgeEnhancementStrength";

}  // namespace

OxaResult EdgeEnhancementFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kNv12LumaInput, kFile, kFacility);
}

OxaResult EdgeEnhancementFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    return NegotiateNv12Output(pInMeta, pOutMeta, kNv12LumaOutput, kFile, kFacility);
}

OxaResult EdgeEnhancementFilter::DeclareProperties() {
    // The default is 50 in a range of 1 .. 100; ReadParams relies on these limits for its scaling.
    const OxaPropertyInfo strength{PropertyStrength,        L"Edge Enhancement Strength", OxaVariantType::Int32,
                                   OxaVariant(oxa_int32{50}), OxaVariant(oxa_int32{1}),     OxaVariant(oxa_int32{100}),
                                   1,                         nullptr};
    AddPropertyInfo(&strength);
    RegisterExecutionUnit(EdgeEnhancement::UnitName(), L"CL", &OxaCreateExecutionUnit<EdgeEnhancementCL>);
    RegisterExecutionUnit(EdgeEnhancement::UnitName(), L"CPU", &OxaCreateExecutionUnit<EdgeEnhancementCPU>);
    return OxaResult::Ok;
}

OxaResult EdgeEnhancementFilter::ReadParams() {
    oxa_int32 strength = 0;
    OXA_CHECKED(L"GetProperty(PropertyStrength, &strength)", GetProperty(PropertyStrength, &strength));
    // Maps 1 .. 100 onto 0 .. 1: 1 gives 0, which leaves the picture as it is, 50 gives 49 / 99,
    // about 0.495, and 100 gives 1.
    m_strength = (static_cast<oxa_float>(strength) - 1.0f) / 99.0f;
    return OxaResult::Ok;
}

OxaResult EdgeEnhancementFilter::Process(OxaPropertyStorage*, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pSrcFrame || !pDstFrame) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSrcFrame != 0 && pDstFrame != 0");
        return OxaResult::InvalidArgument;
    }
    OXA_RETURN_IF_FAILED(ReadParams());
    OxaImage* pPlaneY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    if (!pPlaneY) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pPlaneY != 0");
        return OxaResult::Fail;
    }
    OxaImage* pDstPlaneY = pDstFrame->GetPlane(OxaPlaneId::PlaneY);
    if (!pDstPlaneY) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pDstPlaneY != 0");
        return OxaResult::Fail;
    }
    // Enhance refuses one image as both input and output, so its input comes from SourceApartFrom.
    // The pointer is held here until the unit has returned.
    OxaInterfacePtr<OxaImage> source;
    OXA_RETURN_IF_FAILED(SourceApartFrom(pPlaneY, pDstPlaneY, source));
    EdgeEnhancement* pUnit = ExecutionUnit<EdgeEnhancement>();
    // A missing unit and a failed Enhance are traced alike and both end as Fail; the unit's own
    // result code is not passed on.
    const OxaResult err = pUnit ? pUnit->Enhance(source.Get(), pDstPlaneY, m_strength) : OxaResult::Fail;
    if (err != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
