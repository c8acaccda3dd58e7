/*
 * Passes an NV12 picture through by copying its two planes, while declaring three integer settings
 * that the copy does not read. Negotiation fixes the format and the progressive type on both sides
 * and takes the output size from the input. It also rules out in-place planes, so Process moves
 * the picture by an explicit copy. Failures are traced and returned to the caller.
 */
#include "features/velmovideo2/velmovideo2_filter.h"

#include "oxa/image.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t* const kTraceFile = L"impl/components/VideoProcessor/features/velmovideo2/velmovideo2filter";
const wchar_t* const kFacility = L"VelmoVideo2Filter";

// The default and both limits are wrapped as Int32 variants to agree with the declared type; a
// setting of another type needs its own helper.
OxaPropertyInfo Setting(const wchar_t* name, const wchar_t* description, oxa_int32 defaultValue, oxa_int32 minimum,
                        oxa_int32 maximum) {
    return OxaPropertyInfo{name, description, OxaVariantType::Int32, OxaVariant(defaultValue), OxaVariant(minimum),
                           OxaVariant(maximum), 1, nullptr};
}

}  // namespace

OxaResult VelmoVideo2Filter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) {
        OxaTraceCondition(kTraceFile, __LINE__, kFacility, L"pInMeta != 0");
        return OxaResult::InvalidArgument;
    }
    // The request is written over whatever the caller proposed, so interlaced input has to be
    // converted before it reaches this filter.
    pInMeta->format = OxaFrameFormat::NV12;
    pInMeta->type = OxaFrameType::Progressive;
    pInMeta->planes = OxaNv12Planes();
    return OxaResult::Ok;
}

OxaResult VelmoVideo2Filter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(kTraceFile, __LINE__, kFacility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidArgument;
    }
    pOutMeta->format = OxaFrameFormat::NV12;
    pOutMeta->type = OxaFrameType::Progressive;
    pOutMeta->width = pInMeta->width;
    pOutMeta->height = pInMeta->height;
    // Takes over the planes settled for the input, which NegotiateInput sets to the NV12 pair that
    // Process expects.
    pOutMeta->planes = pInMeta->planes;
    pOutMeta->inPlace = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult VelmoVideo2Filter::Process(OxaPropertyStorage*, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    // Both planes of both frames are checked before the first copy, so a missing UV plane is
    // reported before Y has been written.
    for (const OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
        if (!pSrcFrame || !pDstFrame || !pSrcFrame->GetPlane(id) || !pDstFrame->GetPlane(id)) {
            OxaTraceCondition(kTraceFile, __LINE__, kFacility, L"pSrcFrame->GetPlane(id) && pDstFrame->GetPlane(id)");
            return OxaResult::InvalidPointer;
        }
    }
    // The source plane is the object and the destination is the argument. Should the UV copy below
    // fail, the destination already holds the new Y plane.
    OxaResult result = pSrcFrame->GetPlane(OxaPlaneId::PlaneY)->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneY));
    if (result != OxaResult::Ok) {
        OxaTraceResult(kTraceFile, __LINE__, kFacility, result,
                       L"pSrcFrame->GetPlane(OxaPlaneId::PlaneY)->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneY))");
        return result;
    }
    result = pSrcFrame->GetPlane(OxaPlaneId::PlaneUV)->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneUV));
    if (result != OxaResult::Ok) {
        OxaTraceResult(kTraceFile, __LINE__, kFacility, result,
                       L"pSrcFrame->GetPlane(OxaPlaneId::PlaneUV)->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneUV))");
        return result;
    }
    return OxaResult::Ok;
}

OxaResult VelmoVideo2Filter::DeclareProperties() {
    // VelmoVideoZoom's default lies below its range as declared; the storage checks only the type.
    const OxaPropertyInfo settings[] = {Setting(L"VelmoVideoStrength", L"Velmo Video Strength", 1, 1, 3),
                                        Setting(L"VelmoVideoDelay", L"Velmo Video Delay", 1, 0, 5),
                                        Setting(L"VelmoVideoZoom", L"Velmo Video Zoom", 95, 100, 100)};
    for (const OxaPropertyInfo& info : settings) AddPropertyInfo(&info);
    return OxaResult::Ok;
}

}  // namespace oxa
