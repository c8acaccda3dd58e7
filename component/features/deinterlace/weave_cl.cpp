// WeaveCL: the "DeinterlaceWeave" kernel on one plane.
#include <algorithm>

#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/deinterlace_support.h"
#include "features/shared/argument_checks.h"
#include "features/deinterlace/weave_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"WeaveCL";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/weavecl";
// One work item across handles this many 32-bit words, 256 bytes of a row. It has to equal the
// kernel's constant, or the launch below would cover too few or too many spans.
constexpr oxa_int32 kSpanWords = 64;  // WEAVE_WORDS of the kernel
}  // namespace

OxaResult WeaveCL::Weave(OxaImage* pInPrevImage, OxaImage* pInCurrImage, OxaImage* pOutImage, oxa_int32 isOdd) {
    static const oxa_uint64 m_KernelIdWeave = OXA_KERNEL_ID(DeinterlaceWeave);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, m_KernelIdWeave, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( m_KernelIdWeave )");
    if (!pKernel) return OxaResult::Fail;
    // Bounded by the output: after a size change older fields can be larger.
    const oxa_int32 width = std::min(PlaneRowWords(pInCurrImage), PlaneRowWords(pOutImage));
    // Counts rows of one field, not of the frame: each of them accounts for two output rows.
    const oxa_int32 height = DeintFieldRowsFor(pInCurrImage, pOutImage);
    const oxa_int32 pitch = pOutImage->GetPitch();
    // The output is bound as a plain buffer, where image addressing does not bound a write, so its
    // size is checked before anything is launched.
    if (!DeintOutputHoldsFields(pOutImage, width, height)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"DeintOutputHoldsFields(pOutImage, width, height)");
        return OxaResult::InvalidArgument;
    }
    // The previous field's own size is not passed on; width and height come from the current field
    // and the output.
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (0, pInPrevImage, OxaChannelOrder::R, OxaChannelType::UnsignedInt32));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (1, pInCurrImage, OxaChannelOrder::R, OxaChannelType::UnsignedInt32));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer (2, pOutImage));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (3, width));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (4, height));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (5, pitch));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (6, isOdd));
    // Rounds up so that a partial span still gets an item: 480 words give (480 + 63) / 64 = 8
    // items, the last with 32 words. Down the grid there is one item per field row.
    return DeintExecute(pKernel, static_cast<qor_size>((width + kSpanWords - 1) / kSpanWords),
                        static_cast<qor_size>(height), kFile, kFacility, DeintLocalSize{16, 4});
}

}  // namespace oxa
