// CAF7LumaProcessingCL: the "DeinterlaceCAF7LumaProcessing" kernel on the luma plane (and MA2's chroma).
#include "features/deinterlace/caf7_luma_units.h"
#include "features/deinterlace/deinterlace_kernels.h"

namespace oxa {

namespace {
// Must be changed together with the kernel's define. The luma and chroma spans are separate
// constants, though equal now, because each follows a different define.
constexpr oxa_int32 kSpanBytes = 128;       // CAF7_BYTES of the kernel
constexpr oxa_int32 kChromaSpanBytes = 128;  // MA2_BYTES
}  // namespace

OxaResult CAF7LumaProcessingCL::Launch(const MotionAdaptivePlanes& luma, const MotionAdaptivePlanes* chroma,
                                       oxa_int32 isOdd) {
    static const MotionAdaptiveTrace kTrace{
        L"CAF7LumaProcessingCL", L"impl/components/VideoProcessor/features/deinterlace/caf7lumaprocessingcl"};
    static const oxa_uint64 m_KernelIdEdgeCAF7 = OXA_KERNEL_ID(DeinterlaceCAF7LumaProcessing);
    // The chroma pointer is wrapped without a test, so a null one reaches MotionAdaptiveLaunch as
    // well. The wrapper is a local whose address is passed on, valid only until Launch returns.
    const MotionAdaptiveChroma withChroma{chroma, kChromaSpanBytes};
    return MotionAdaptiveLaunch(m_pDevice, m_KernelIdEdgeCAF7, L"pKernel = m_pDevice->GetKernel( m_KernelIdEdgeCAF7 )",
                                kTrace, luma, isOdd, kSpanBytes, &withChroma);
}

}  // namespace oxa
