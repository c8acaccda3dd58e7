// BobCL: the "DeinterlaceBOB" kernel on one plane.
#include <algorithm>

#include "features/deinterlace/bob_units.h"
#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/deinterlace_support.h"
#include "features/shared/argument_checks.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"BOBCL";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/bobcl";
// BOB counts its horizontal work items in spans of this many words, so a change here without the
// same change in the kernel breaks the match between items and columns.
constexpr oxa_int32 kSpanWords = 64;  // BOB_WORDS of the kernel
}  // namespace

OxaResult BobCL::BOB(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 isOdd) {
    static const oxa_uint64 m_KernelIdBob = OXA_KERNEL_ID(DeinterlaceBOB);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, m_KernelIdBob, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( m_KernelIdBob )");
    if (!pKernel) return OxaResult::Fail;
    // Bounded by the output: after a size change older fields can be larger.
    const oxa_int32 width = std::min(PlaneRowWords(pInImage), PlaneRowWords(pOutImage));
    const oxa_int32 height = DeintFieldRowsFor(pInImage, pOutImage);
    const oxa_int32 pitch = pOutImage->GetPitch();
    // Checked before any argument is bound, because the output goes in as a plain buffer and the
    // kernel finds its rows through pitch alone.
    if (!DeintOutputHoldsFields(pOutImage, width, height)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"DeintOutputHoldsFields(pOutImage, width, height)");
        return OxaResult::InvalidArgument;
    }
    // The plane is read as 32-bit words whatever its own format, which lets one kernel serve Y and
    // UV; width is therefore a count of words, not pixels.
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (0, pInImage, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer (1, pOutImage, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (2, width));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (3, height));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (4, pitch));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (5, isOdd));
    // Rounds up so that a partial span still gets a work item: 480 words give (480 + 63) / 64 = 8
    // items, the last with 32 words left to cover. Vertically there is one item per field row.
    return DeintExecute(pKernel, static_cast<qor_size>((width + kSpanWords - 1) / kSpanWords),
                        static_cast<qor_size>(height), kFile, kFacility, DeintLocalSize{16, 4});
}

}  // namespace oxa
