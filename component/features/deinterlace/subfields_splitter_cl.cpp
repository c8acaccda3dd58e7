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

OxaResult SubFieldsSplitterCL::SplitPlanes(const SplitPlane* planes, oxa_int32 count, oxa_int32 top0bot1) {
    // A plane of fewer than two rows has no field row to copy; one launch for the others.
    SplitPlane kept[kMaxPlanes];
    oxa_int32 keptCount = 0;
    for (oxa_int32 i = 0; i < count && i < kMaxPlanes; ++i)
        if (!planes[i].in || planes[i].in->GetHeight() >= 2) kept[keptCount++] = planes[i];
    if (keptCount == 0) return OxaResult::Ok;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, OXA_KERNEL_ID(SubfieldsSplitter), kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( SubfieldsSplitter ) )");
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 argIndex = 0;
    qor_size rows = 0;
    // With one plane the second is the first again, with no rows.
    for (oxa_int32 i = 0; i < kMaxPlanes; ++i) {
        const SplitPlane& plane = kept[i < keptCount ? i : 0];
        OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs (argIndex++, plane.in, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In));
        OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer (argIndex++, plane.out, OxaInOut::Out));
        const oxa_int32 planeRows = i < keptCount ? plane.out->GetHeight() : 0;
        OXA_RETURN_IF_FAILED(pKernel->SetArgInt (argIndex++, plane.out->GetPitch() / 4));
        OXA_RETURN_IF_FAILED(pKernel->SetArgInt (argIndex++, PlaneRowWords(plane.out)));
        OXA_RETURN_IF_FAILED(pKernel->SetArgInt (argIndex++, planeRows));
        rows += static_cast<qor_size>(planeRows);
    }
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (argIndex++, top0bot1));
    // A work item per row.
    return DeintExecute(pKernel, 1, rows, kFile, kFacility);
}

}  // namespace oxa
