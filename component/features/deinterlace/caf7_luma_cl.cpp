// CAF7LumaProcessingCL: the "DeinterlaceCAF7LumaProcessing" kernel on the luma plane.
#include "features/deinterlace/caf7_luma_units.h"
#include "features/deinterlace/deinterlace_kernels.h"

namespace oxa {

OxaResult CAF7LumaProcessingCL::Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField,
                                        OxaImage* pNextField, OxaImage* pMotionMap, OxaImage* pTmpMotionMap,
                                        oxa_int32 isOdd) {
    static const MotionAdaptiveTrace kTrace{
        L"CAF7LumaProcessingCL", L"impl/components/VideoProcessor/features/deinterlace/caf7lumaprocessingcl"};
    static const oxa_uint64 m_KernelIdEdgeCAF7 = OXA_KERNEL_ID(DeinterlaceCAF7LumaProcessing);
    return MotionAdaptiveLaunch(m_pDevice, m_KernelIdEdgeCAF7, L"pKernel = m_pDevice->GetKernel( m_KernelIdEdgeCAF7 )",
                                kTrace, {pOutFrame, pPrevField, pCurrField, pNextField, pMotionMap, pTmpMotionMap},
                                isOdd, 64);  // CAF7_BYTES of the kernel
}

}  // namespace oxa
