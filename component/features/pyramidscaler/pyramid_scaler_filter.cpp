/*
 * Turns each frame's Y plane into a chain of ever smaller luma images and puts it into the frame
 * context for later filters. Process reads the properties, lets Build allocate all levels, and
 * then fills them one after another through the scaling unit, each from the level before. The
 * finished pyramid is kept in m_pyramid, which is both what Publish hands out and what a later
 * frame can publish again without new work. Source and destination frames must be present, but no
 * pixels are written to the destination.
 */
#include "features/pyramidscaler/pyramid_scaler_filter.h"

#include "features/pyramidscaler/pyramid_scaler_units.h"
#include "features/shared/execution_flag.h"
#include "features/shared/kept_plane.h"
#include "features/shared/nv12_meta.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"PyramidScalerVIFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/pyramidscaler/pyramidscalervifilter";
const wchar_t* const PropertyLevels = L"PyramidScaleLevels";
const wchar_t* const kPyramidKey = L"PyramidScalerData";
constexpr oxa_uint32 kMinLevels = 1, kMaxLevels = 10;

}  // namespace

OxaResult PyramidScalerVIFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kNv12LumaInput, kFile, kFacility);
}

OxaResult PyramidScalerVIFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    return NegotiateNv12Output(pInMeta, pOutMeta, kNv12PassThroughOutput, kFile, kFacility);
}

// With the pyramid gone, the next Process builds a new one even if the execution flag asks for a
// repeat.
OxaResult PyramidScalerVIFilter::Reset() {
    m_pyramid.Release();
    return OxaResult::Ok;
}

OxaResult PyramidScalerVIFilter::DeclareProperties() {
    const OxaPropertyInfo levels{PropertyLevels,           L"Pyramid Levels",          OxaVariantType::UInt32,
                                 OxaVariant(oxa_uint32{5}), OxaVariant(kMinLevels),    OxaVariant(kMaxLevels),
                                 1,                         nullptr};
    const OxaPropertyInfo executionFlag = ExecutionFlagInfo(L"Filter execution flag");
    AddPropertyInfo(&levels);
    AddPropertyInfo(&executionFlag);
    // Registered for "CL" alone; where no unit is available, Process gets a null pointer and
    // treats the first scaling step as failed.
    RegisterExecutionUnit(PyramidScalerKernel::UnitName(), L"CL", &OxaCreateExecutionUnit<PyramidScaleKernelGPU>);
    return OxaResult::Ok;
}

void PyramidScalerVIFilter::ReadParams() {
    // Preset with the count in force, which m_levels keeps unless a value from 1 to 10 was read.
    oxa_uint32 levels = m_levels;
    if (GetProperty(PropertyLevels, &levels) == OxaResult::Ok) {
        if (levels >= kMinLevels && levels <= kMaxLevels)
            m_levels = levels;
        else
            OxaTraceCondition(kFile, __LINE__, kFacility, L"levels >= 1 && levels <= 10");
    }
    GetProperty(PropertyExecutionFlag, &m_executionFlag);
}

OxaResult PyramidScalerVIFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pSrcFrame || !pDstFrame) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pFrameIn != 0 && pFrameOut != 0");
        return OxaResult::InvalidArgument;
    }
    if (!pContext) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pContext != 0");
        return OxaResult::InvalidArgument;
    }
    ReadParams();
    // A repeat needs a pyramid to repeat; without one the frame is computed as usual. The repeated
    // pyramid keeps the level count it was built with, even if ReadParams has just changed
    // m_levels.
    if (m_executionFlag != 0 && m_pyramid) return Publish(pContext);
    // The last pyramid goes (its holders keep it); a failure below leaves none.
    m_pyramid.Release();
    // Filled through a local and moved to the member only after the last level, so a later repeat
    // cannot publish a partly scaled pyramid.
    OxaInterfacePtr<OxaPyramidStorage> pyramid;
    if (Build(pSrcFrame->GetPlane(OxaPlaneId::PlaneY), pyramid) != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return OxaResult::Fail;
    }
    PyramidScalerKernel* pUnit = ExecutionUnit<PyramidScalerKernel>();
    // Runs one time less than there are levels: 5 levels take the four steps 0 to 1 up to 3 to 4.
    // The order matters because each step reads what the one before wrote. With a single level
    // nothing is scaled and the unit is not needed.
    for (oxa_uint32 k = 0; k + 1 < m_levels; ++k) {
        OxaImage* pImageCurr = QueryImageInterface(pyramid->Get(k));
        if (!pImageCurr) {
            OxaTraceCondition(kFile, __LINE__, kFacility, L"pImageCurr != 0");
            return OxaResult::Ok;
        }
        OxaImage* pImageNext = QueryImageInterface(pyramid->Get(k + 1));
        if (!pImageNext) {
            OxaTraceCondition(kFile, __LINE__, kFacility, L"pImageNext != 0");
            return OxaResult::Ok;
        }
        const OxaResult err = pUnit ? pUnit->PyramidScaleY(pImageCurr, pImageNext) : OxaResult::Fail;
        if (err != OxaResult::Ok) {
            OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
            return err;
        }
    }
    m_pyramid = pyramid;
    return Publish(pContext);
}

// Only level 0 has picture content when this returns; the further levels are allocated but not
// filled until Process scales into them.
OxaResult PyramidScalerVIFilter::Build(OxaImage* pInputPlane, OxaInterfacePtr<OxaPyramidStorage>& pScalerData) {
    if (!pInputPlane) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInputPlane != 0");
        return OxaResult::Fail;
    }
    const OxaResult err = OxaPyramidStorage::Create(m_levels, &pScalerData);
    if (err != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return OxaResult::CreateFailed;
    }
    if (pScalerData.IsNull()) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"0 != pScalerData.Get()");
        return OxaResult::Fail;
    }
    OxaInterfacePtr<OxaImage> level0;
    const OxaResult kept = KeepPlane(pInputPlane, level0);
    if (kept != OxaResult::Ok) {
        OxaTraceResult(kFile, __LINE__, kFacility, kept, L"KeepPlane(pInputPlane, level0)");
        return kept;
    }
    pScalerData->Set(0, level0.Get());
    oxa_int32 width = pInputPlane->GetWidth(), height = pInputPlane->GetHeight();
    for (oxa_uint32 k = 1; k < m_levels; ++k) {
        // Each size comes from the level before, using the same functions the scaling unit checks
        // its output against; any other rounding would be rejected there. A 1920 x 1080 plane
        // gives 960 x 540, 480 x 270, 240 x 135 and 120 x 68.
        width = PyramidLevelWidth(width, pInputPlane->GetPixelSize());
        height = PyramidLevelHeight(height);
        OxaInterfacePtr<OxaImage> plane;
        // Channel order, type and tiling follow the input plane, so the pixel size stays the same
        // on all levels, as the scaling unit requires.
        const OxaResult allocated =
            GetDevice()->AllocImage(pInputPlane->GetChannelOrder(), pInputPlane->GetChannelType(),
                                    pInputPlane->GetTilingMode(), OxaMemoryFlags::None, width, height, &plane);
        if (allocated != OxaResult::Ok) {
            OxaTraceResult(kFile, __LINE__, kFacility, allocated,
                           L"GetDevice()->AllocImage(pInputPlane->GetChannelOrder(), pInputPlane->GetChannelType(), "
                           L"pInputPlane->GetTilingMode(), OxaMemoryFlags::None, width, height, &plane)");
            return allocated;
        }
        if (plane.IsNull()) {
            OxaTraceCondition(kFile, __LINE__, kFacility, L"!plane.IsNull()");
            return OxaResult::Fail;
        }
        pScalerData->Set(k, plane.Get());
    }
    return OxaResult::Ok;
}

// Both callers make sure that pContext and m_pyramid are set before coming here.
OxaResult PyramidScalerVIFilter::Publish(OxaPropertyStorage* pContext) {
    const OxaResult err = pContext->SetProperty(kPyramidKey, static_cast<OxaInterface*>(m_pyramid.Get()));
    if (err != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return err;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
