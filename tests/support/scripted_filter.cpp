/*
 * Answers negotiation and processing from the script a test has set, and counts the calls to
 * Process and Reset. Tests reach the filter inside a feature through ScriptedOf, and change its
 * script or read its log there. InvertLumaOnHost can serve as the script's process step.
 */
#include "support/scripted_filter.h"

#include "oxa/feature_filter.h"
#include "oxa/features_factory.h"
#include "support/plane_bytes.h"

using namespace oxa;

namespace testing_support {

OxaResult ScriptedFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    if (!pInMeta) return OxaResult::InvalidPointer;
    if (script.acceptedWidth != 0) pInMeta->width = script.acceptedWidth;
    // Only narrows the offered planes: an offer of 6 with inputPlanes 2 leaves 2.
    pInMeta->planes = pInMeta->planes & script.inputPlanes;
    return OxaResult::Ok;
}

OxaResult ScriptedFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    if (!pInMeta || !pOutMeta) return OxaResult::InvalidPointer;
    pOutMeta->format = pInMeta->format;
    pOutMeta->type = pInMeta->type;
    pOutMeta->width = script.outputWidth ? script.outputWidth : pInMeta->width;
    pOutMeta->height = script.outputHeight ? script.outputHeight : pInMeta->height;
    pOutMeta->planes = script.outputPlanes;
    pOutMeta->inPlace = script.inPlace;
    pOutMeta->attachable = script.attachable;
    return OxaResult::Ok;
}

OxaResult ScriptedFilter::Process(OxaPropertyStorage*, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    ++log.processed;
    // Logged before the script runs, so a failing step is recorded too. Equal srcY and dstY mean
    // that luma was processed in place.
    log.srcY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    log.dstY = pDstFrame->GetPlane(OxaPlaneId::PlaneY);
    return script.process ? script.process(*pSrcFrame, *pDstFrame) : OxaResult::Ok;
}

OxaResult ScriptedFilter::Reset() {
    ++log.resets;
    return OxaResult::Ok;
}

void RegisterScriptedFilter() {
    OxaFeaturesFactory::Instance().RegisterFilter("TestScripted", &OxaFilterFactoryOf<ScriptedFilter>);
}

ScriptedFilter* ScriptedOf(OxaFeature* feature) {
    OxaFeatureFilter* filter = QueryFeatureFilterInterface(feature);
    // Null when the feature has no filter interface or its filter is of another class.
    return filter ? dynamic_cast<ScriptedFilter*>(filter->GetFilter()) : nullptr;
}

OxaResult InvertLumaOnHost(OxaFrame& src, OxaFrame& dst) {
    if (OxaImage* y = dst.GetPlane(OxaPlaneId::PlaneY)) {
        // The whole source is read before anything is written, so src and dst may share the plane;
        // 16 becomes 239.
        std::vector<std::uint8_t> bytes = ReadPlane(src.GetPlane(OxaPlaneId::PlaneY));
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(255 - b);
        WritePlane(y, bytes);
    }
    if (OxaImage* uv = dst.GetPlane(OxaPlaneId::PlaneUV)) {
        OxaImage* from = src.GetPlane(OxaPlaneId::PlaneUV);
        // In place, the UV plane already holds the result and the copy is skipped.
        if (from != uv) WritePlane(uv, ReadPlane(from));
    }
    return OxaResult::Ok;
}

}  // namespace testing_support
