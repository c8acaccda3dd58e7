// CadenceReconstructCL: the "ReconstructWeave" kernel on one plane.
#include "features/deinterlace/cadence_units.h"
#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/deinterlace_support.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"CadenceReconstructCL";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/cadencereconstructcl";
}  // namespace

// Works in bytes across and rows down, so one kernel serves both the luma plane and the
// interleaved chroma plane.
OxaResult CadenceReconstructCL::ReconstructWeave(OxaImage* pTop, OxaImage* pBottom, OxaImage* pOut,
                                                 oxa_int32 offset) {
    static const oxa_uint64 m_KernelIdCadenceReconstruct = OXA_KERNEL_ID(ReconstructWeave);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, m_KernelIdCadenceReconstruct, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( m_KernelIdCadenceReconstruct )");
    // The kernel is tested before the planes, so a call that lacks both returns Fail, not
    // InvalidPointer.
    if (!pKernel) return OxaResult::Fail;
    if (!pTop || !pBottom || !pOut) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pTop && pBottom && pOut");
        return OxaResult::InvalidPointer;
    }
    const CadenceFieldSize size = CadenceWovenSize(pTop, pBottom, pOut);
    // Binds a field as single-channel 32-bit texels, whatever its own format: one read yields four
    // bytes of the row, and x coordinates in the kernel count words, not pixels.
    const auto asWords = [&](oxa_uint32 index, OxaImage* field) {
        return pKernel->SetArgImageAs(index, field, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In);
    };
    OXA_RETURN_IF_FAILED(asWords(0, pTop));
    OXA_RETURN_IF_FAILED(asWords(1, pBottom));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(2, pOut, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(3, size.width));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(4, size.height));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(5, offset));
    // The output is bound as a plain buffer, which carries no row layout, so the kernel needs the
    // pitch to find the start of a row.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(6, pOut->GetPitch()));
    // The extent is given in bytes by rows, not in the words the fields are read in.
    return DeintExecute(pKernel, static_cast<qor_size>(size.width), static_cast<qor_size>(size.height), kFile,
                        kFacility, {8, 8});
}

}  // namespace oxa
