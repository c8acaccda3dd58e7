// The CL launch of the motion-adaptive units.
#include "features/deinterlace/deinterlace_support.h"
#include "features/deinterlace/motion_adaptive_planes.h"
#include "features/deinterlace/motion_adaptive_unit.h"
#include "oxa/kernel_lookup.h"

namespace oxa {

OxaResult MotionAdaptiveLaunch(OxaDevice* device, oxa_uint64 kernelId, const wchar_t* kernelCall,
                               const MotionAdaptiveTrace& trace, const MotionAdaptivePlanes& planes, oxa_int32 isOdd,
                               oxa_int32 spanBytes) {
    const wchar_t* const kFacility = trace.facility;
    const wchar_t* const kFile = trace.file;
    OxaKernel* pKernel = OxaGetKernelOrTrace(device, kernelId, kFile, __LINE__, kFacility, kernelCall);
    if (!pKernel) return OxaResult::Fail;
    if (!MotionAdaptiveCheckPlanes(trace, planes)) return OxaResult::InvalidArgument;
    OxaImage* pOutFrame = planes.out;
    OxaImage* pMotionMap = planes.map;
    OxaImage* pTmpMotionMap = planes.tmp;
    const oxa_int32 height = pOutFrame->GetHeight();
    const oxa_int32 width = pOutFrame->GetWidth() * pOutFrame->GetPixelSize();
    if (width == 0 || height < 2) return OxaResult::Ok;
    // The kernel writes the new motion into both maps, which is what a copy of tmp into map would leave
    // in it; a map that could not take that copy (wider or taller than tmp) fails the call.
    if (pMotionMap->GetWidth() > pTmpMotionMap->GetWidth() || pMotionMap->GetHeight() > pTmpMotionMap->GetHeight())
        return OxaResult::Fail;
    oxa_uint32 index = 0;
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (index++, pOutFrame, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8Norm, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer (index++, pTmpMotionMap, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, pTmpMotionMap->GetPitch()));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, isOdd));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, width));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, height));
    OxaImage* const inputs[] = {planes.prev, planes.curr, planes.next};
    for (OxaImage* pInput : inputs)
        OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (index++, pInput, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8Norm, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (index++, pMotionMap, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8Norm, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (index++, pOutFrame->GetPitch()));
    const qor_size items = static_cast<qor_size>((width + spanBytes - 1) / spanBytes);
    return DeintExecute(pKernel, items, static_cast<qor_size>(height / 2), kFile, kFacility, DeintLocalSize{16, 4});
}

}  // namespace oxa
