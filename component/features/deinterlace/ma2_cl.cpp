// MA2LumaProcessingCL and MA2ChromaProcessingCL: their kernels on one plane.
#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/ma2_units.h"

namespace oxa {

namespace {
// Must stay equal to the kernels' value; luma, its optional chroma part and the separate chroma
// launch all pass it.
constexpr oxa_int32 kSpanBytes = 128;  // MA2_BYTES of the kernels
}  // namespace

OxaResult MA2LumaProcessingCL::Launch(const MotionAdaptivePlanes& luma, const MotionAdaptivePlanes* chroma,
                                      oxa_int32 isOdd) {
    // Being static, the kernel id and the trace names are set up on the first call and shared by
    // all instances of the class.
    static const oxa_uint64 m_KernelIdMA2LumaProcessing = OXA_KERNEL_ID(DeinterlaceMA2LumaProcessing);
    static const MotionAdaptiveTrace kTrace{L"MA2LumaProcessingCL",
                                            L"impl/components/VideoProcessor/features/deinterlace/ma2lumaprocessingcl"};
    // The address of this wrapper is passed even when chroma is null, so a luma-only launch shows
    // in the pointer inside it, not in the argument. The wrapper lives on the stack and is valid
    // just until Launch returns.
    const MotionAdaptiveChroma withChroma{chroma, kSpanBytes};
    return MotionAdaptiveLaunch(m_pDevice, m_KernelIdMA2LumaProcessing,
                                L"pKernel = m_pDevice->GetKernel( m_KernelIdMA2LumaProcessing )", kTrace, luma, isOdd,
                                kSpanBytes, &withChroma);
}

OxaResult MA2ChromaProcessingCL::Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField,
                                         OxaImage* pNextField, OxaImage* pMotionMap, OxaImage* pTmpMotionMap,
                                         oxa_int32 isOdd) {
    static const oxa_uint64 m_KernelIdMA2ChromaProcessing = OXA_KERNEL_ID(DeinterlaceMA2ChromaProcessing);
    static const MotionAdaptiveTrace kTrace{
        L"MA2ChromaProcessingCL", L"impl/components/VideoProcessor/features/deinterlace/ma2chromaprocessingcl"};
    // The braces fill the planes by position, in the order out, previous, current, next, motion
    // map, temporary map. All six have the same type, so a swapped pair would still compile. No
    // chroma wrapper is passed, as this launch handles a single plane.
    return MotionAdaptiveLaunch(m_pDevice, m_KernelIdMA2ChromaProcessing,
                                L"pKernel = m_pDevice->GetKernel( m_KernelIdMA2ChromaProcessing )", kTrace,
                                {pOutFrame, pPrevField, pCurrField, pNextField, pMotionMap, pTmpMotionMap}, isOdd,
                                kSpanBytes);
}

}  // namespace oxa
