// The CL launch of the motion-adaptive units.
#include <algorithm>

#include "features/deinterlace/deinterlace_support.h"
#include "features/deinterlace/motion_adaptive_planes.h"
#include "features/deinterlace/motion_adaptive_unit.h"
#include "oxa/kernel_lookup.h"

namespace oxa {

namespace {

// A plane's part of a launch: its field rows and its work items per row.
struct PlaneLaunch {
    qor_size rows;
    qor_size items;
};

// Checks planes and sets its arguments from index on (isOdd after the third when withIsOdd): 2 (traced) when
// the planes do not fit, 1 when map is wider or taller than tmp. A plane with no byte or fewer than two
// rows is set with its rows as 0 and gets no work items.
OxaResult SetPlaneArgs(OxaKernel* pKernel, oxa_uint32& index, const MotionAdaptiveTrace& trace,
                       const MotionAdaptivePlanes& planes, oxa_int32 isOdd, bool withIsOdd, oxa_int32 spanBytes,
                       bool empty, PlaneLaunch& launch) {
    const wchar_t* const kFacility = trace.facility;
    const wchar_t* const kFile = trace.file;
    if (!MotionAdaptiveCheckPlanes(trace, planes)) return OxaResult::InvalidArgument;
    OxaImage* pOutFrame = planes.out;
    OxaImage* pMotionMap = planes.map;
    OxaImage* pTmpMotionMap = planes.tmp;
    const oxa_int32 width = pOutFrame->GetWidth() * pOutFrame->GetPixelSize();
    const bool none = empty || width == 0 || pOutFrame->GetHeight() < 2;
    const oxa_int32 height = none ? 0 : pOutFrame->GetHeight();
    // The kernel writes the new motion into both maps, which is what a copy of tmp into map would leave
    // in it; a map that could not take that copy (wider or taller than tmp) fails the call.
    if (!none && (pMotionMap->GetWidth() > pTmpMotionMap->GetWidth() ||
                  pMotionMap->GetHeight() > pTmpMotionMap->GetHeight()))
        return OxaResult::Fail;
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (index++, pOutFrame, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8Norm, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer (index++, pTmpMotionMap, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, pTmpMotionMap->GetPitch()));
    if (withIsOdd) OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, isOdd));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, width));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, height));
    OxaImage* const inputs[] = {planes.prev, planes.curr, planes.next};
    for (OxaImage* pInput : inputs)
        OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (index++, pInput, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8Norm, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (index++, pMotionMap, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8Norm, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, pOutFrame->GetPitch()));
    launch.rows = static_cast<qor_size>(height / 2);
    launch.items = none ? 0 : static_cast<qor_size>((width + spanBytes - 1) / spanBytes);
    return OxaResult::Ok;
}

}  // namespace

OxaResult MotionAdaptiveLaunch(OxaDevice* device, oxa_uint64 kernelId, const wchar_t* kernelCall,
                               const MotionAdaptiveTrace& trace, const MotionAdaptivePlanes& planes, oxa_int32 isOdd,
                               oxa_int32 spanBytes, const MotionAdaptiveChroma* chroma) {
    const wchar_t* const kFacility = trace.facility;
    const wchar_t* const kFile = trace.file;
    OxaKernel* pKernel = OxaGetKernelOrTrace(device, kernelId, kFile, __LINE__, kFacility, kernelCall);
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 index = 0;
    PlaneLaunch first{0, 0};
    OXA_RETURN_IF_FAILED(SetPlaneArgs(pKernel, index, trace, planes, isOdd, true, spanBytes, false, first));
    PlaneLaunch second{0, 0};
    if (chroma) {
        // Without a chroma plane the luma plane stands in for it, with no rows.
        const bool empty = chroma->planes == nullptr;
        OXA_RETURN_IF_FAILED(SetPlaneArgs(pKernel, index, trace, empty ? planes : *chroma->planes, isOdd, false,
                                          chroma->spanBytes, empty, second));
    }
    const qor_size items = std::max(first.items, second.items);
    if (items == 0) return OxaResult::Ok;
    return DeintExecute(pKernel, items, first.rows + second.rows, kFile, kFacility, DeintLocalSize{16, 4});
}

}  // namespace oxa
