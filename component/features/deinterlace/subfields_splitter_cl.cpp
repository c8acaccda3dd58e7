// SubFieldsSplitterCL: the "SubfieldsSplitter" kernel on one plane.
#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/deinterlace_support.h"
#include "features/shared/argument_checks.h"
#include "features/deinterlace/subfields_splitter_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"SubFieldsSplitterCL";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/subfieldssplittercl";
}  // namespace

OxaResult SubFieldsSplitterCL::SplitFeilds(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 top0bot1) {
    // A plane of fewer than two rows has no field row to copy (the kernel clamps onto the last one).
    if (pInImage && pInImage->GetHeight() < 2) return OxaResult::Ok;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, OXA_KERNEL_ID(SubfieldsSplitter), kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( SubfieldsSplitter ) )");
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 argIndex = 0;
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (argIndex++, pInImage, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer (argIndex++, pOutImage, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (argIndex++, pOutImage->GetPitch() / 4));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (argIndex++, top0bot1));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (argIndex++, PlaneRowWords(pOutImage)));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (argIndex++, pOutImage->GetHeight()));
    // A work item per row.
    return DeintExecute(pKernel, 1, static_cast<qor_size>(pOutImage->GetHeight()), kFile, kFacility);
}

}  // namespace oxa
